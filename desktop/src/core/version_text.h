// What `--version` prints, the same for the window and kerfwise-cli.
#pragma once

#include <string>
#include <string_view>

namespace kerfwise {

// The GNU form: "PROGRAM (Kerfwise) VERSION", then the copyright lines.
std::string version_text(std::string_view program);

}  // namespace kerfwise
