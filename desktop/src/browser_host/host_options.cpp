#include "host_options.h"

#include "core/text/path_text.h"

namespace kerfwise::browser_host {

std::string host_usage(std::string_view program) {
  std::string text = "Usage: ";
  text += program;
  text +=
      " [--no-browser] [--browser PROGRAM] [--print-timeout SECONDS]\n"
      "       [--dialog-answers FILE]\n"
      "Kerfwise: cut lists, CNC files, labels, shop reports and the Part Library for cabinet\n"
      "and panel shops, in an application window of the browser.\n"
      "\n"
      "      --no-browser           serve the page and print its address instead of opening\n"
      "                             a window; serve until ended (Ctrl+C)\n"
      "      --browser PROGRAM      open the window (and print to PDF) with this\n"
      "                             Chromium-based browser\n"
      "      --print-timeout SECONDS\n"
      "                             give up printing to PDF after SECONDS (default 60)\n"
      "      --dialog-answers FILE  for tests: answer file and folder dialogs from FILE, a\n"
      "                             JSON array with one path (or list of paths) per dialog\n"
      "      --help                 display this help and exit\n"
      "      --version              output version information and exit\n"
      "\n"
      "The page is served on 127.0.0.1 only, to the window that holds this start's key.\n"
      "Starting Kerfwise while it runs brings its window forward.\n";
  return text;
}

Expected<HostOptions> parse_host_options(const std::vector<std::string>& arguments) {
  HostOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--no-browser") {
      options.no_browser = true;
    } else if (argument == "--print-timeout") {
      const auto given = value();
      constexpr int kLongest = 3600;
      int seconds = 0;
      if (!given || given->empty() || given->size() > 4 ||
          given->find_first_not_of("0123456789") != std::string::npos ||
          (seconds = std::stoi(*given)) < 1 || seconds > kLongest) {
        return fail("--print-timeout needs a whole number of seconds from 1 to 3600");
      }
      options.print_timeout = std::chrono::seconds(seconds);
    } else if (argument == "--browser" || argument == "--dialog-answers") {
      const auto given = value();
      if (!given || given->empty()) return fail(argument + " needs a value");
      (argument == "--browser" ? options.browser : options.dialog_answers) = path_from_text(*given);
    } else {
      return fail("unknown option " + argument);
    }
  }
  return options;
}

}  // namespace kerfwise::browser_host
