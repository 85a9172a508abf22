// The key of one start of the loopback host: 256 bits from the operating system's generator,
// as 64 lower-case hexadecimal digits.
#pragma once

#include <string>

#include "core/expected.h"

namespace kerfwise::browser_host {

Expected<std::string> new_loopback_key();

}  // namespace kerfwise::browser_host
