// `kerfwise --help` and `kerfwise --version`: answered before any window or web engine starts,
// so they work without a display (package tools, a shop's administrator over ssh).
#pragma once

#include <optional>

namespace kerfwise::host {

// Prints the help or the version when the command line asks for one and answers the exit
// status; nullopt when the window should start. Arguments after "--" are left to Qt.
std::optional<int> answer_information_options(int argc, char** argv);

}  // namespace kerfwise::host
