/*
 * Scans the command line for the two options that print text and end the program. The first one
 * found decides: "--help --version" prints only the help. Other arguments are passed over without
 * complaint, and the window then starts.
 */
#include "information_options.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "core/version_text.h"

namespace kerfwise::host {
namespace {

constexpr char kHelpText[] =
    "Usage: kerfwise [OPTION]...\n"
    "Opens the Kerfwise window: cut lists, CNC files, labels, shop reports and the Part\n"
    "Library for cabinet and panel shops.\n"
    "\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "The job and the Part Library are kept in $XDG_DATA_HOME/com.kerfwise.desktop\n"
    "(usually ~/.local/share/com.kerfwise.desktop). Starting Kerfwise while its window is\n"
    "open brings that window to the front. kerfwise-cli runs the same commands without a\n"
    "window.\n";

int print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  // Output is buffered, so a full disk or closed pipe may show only at the flush; either failure
  // gives exit status 1.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

std::optional<int> answer_information_options(int argc, char** argv) {
  // Starts at 1 because argv[0] is the program's own name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "--help") return print(kHelpText);
    if (argument == "--version") return print(version_text("kerfwise"));
  }
  return std::nullopt;
}

}  // namespace kerfwise::host
