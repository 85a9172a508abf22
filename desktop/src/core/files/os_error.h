// Operating-system errors as the user sees them: the system's own message, then
// "(os error N)", for example "Not a directory (os error 20)".
#pragma once

#include <string>
#include <system_error>

namespace kerfwise {

std::string os_error_text(std::error_code error);

// The same for an errno value.
std::string errno_text(int errno_value);

}  // namespace kerfwise
