// kerfwise-cli: the command table without a window, for shops' scripts and for tests.
#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_platform.h"
#include "core/app_identity.h"
#include "core/commands/command_table.h"
#include "core/version_text.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include "core/text/utf8.h"
#endif

namespace {

constexpr int kSuccess = 0;
constexpr int kCommandFailed = 1;
constexpr int kRefused = 2;

int run(const std::vector<std::string>& arguments) {
  using namespace kerfwise;
  auto options = parse_cli_options(arguments);
  if (!options) {
    std::cerr << "kerfwise-cli: " << options.error() << "\n" << cli_usage();
    return kRefused;
  }
  if (options->help) {
    std::cout << cli_usage();
    return kSuccess;
  }
  if (options->version) {
    std::cout << version_text("kerfwise-cli");
    return kSuccess;
  }

  std::string args_json = options->args_json.value_or("{}");
  if (options->args_from_stdin) {
    // No more than the command takes, and a little over, so that too long a text is refused
    // before it is all in memory.
    const std::size_t most = command_arg_limits(options->command).most_bytes;
    args_json.clear();
    std::array<char, 1 << 16> buffer;
    // Pages of the reserve not written take no memory; growing by doubling would touch twice
    // the text.
    if (most < (std::size_t{1} << 32)) args_json.reserve(most + buffer.size());
    while (args_json.size() <= most) {
      std::cin.read(buffer.data(), buffer.size());
      const std::streamsize got = std::cin.gcount();
      if (got <= 0) break;
      args_json.append(buffer.data(), static_cast<std::size_t>(got));
    }
  }

  CliPlatform platform(options->picks, options->app_data.value_or(default_app_data_folder()),
                       options->open_file_manager);
  const CommandAnswer answer = invoke_command(options->command, args_json, platform);
  switch (answer.kind) {
    case CommandAnswer::Kind::ok:
      std::cout << answer.result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                << '\n';
      return kSuccess;
    case CommandAnswer::Kind::failed:
      std::cerr << answer.error << '\n';
      return kCommandFailed;
    case CommandAnswer::Kind::refused:
      break;
  }
  std::cerr << answer.error << '\n';
  return kRefused;
}

// The arguments after the program's name, as UTF-8.
std::vector<std::string> command_line_arguments([[maybe_unused]] int argc,
                                                [[maybe_unused]] char** argv) {
#if defined(_WIN32)
  // Windows' narrow argv is in the ANSI code page and loses what it cannot hold (a customer
  // name in Greek on a Western system); the wide command line has every character.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide && i < count; ++i)
    arguments.push_back(kerfwise::utf16_to_utf8_lossy(wide[i]));
  LocalFree(wide);
  return arguments;
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Bytes in and out unchanged: text mode would turn each line feed into CR LF and stop
  // reading standard input at a Ctrl-Z byte.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments = command_line_arguments(argc, argv);
  const int status = run(arguments);
  std::cout.flush();
  return std::cout ? status : 1;
}
