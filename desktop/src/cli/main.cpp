// kerfwise-cli: the command table without a window, for shops' scripts and for tests.
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_platform.h"
#include "core/app_identity.h"
#include "core/commands/command_table.h"

namespace {

constexpr int kSuccess = 0;
constexpr int kCommandFailed = 1;
constexpr int kRefused = 2;

int run(const std::vector<std::string>& arguments) {
  using namespace kerfwise;
  auto options = parse_cli_options(arguments);
  if (!options) {
    std::cerr << "kerfwise-cli: " << options.error() << "\n" << kCliUsage;
    return kRefused;
  }
  if (options->help) {
    std::cout << kCliUsage;
    return kSuccess;
  }

  std::string args_json = options->args_json.value_or("{}");
  if (options->args_from_stdin) {
    std::cin >> std::noskipws;
    args_json.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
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

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = run(arguments);
  std::cout.flush();
  return std::cout ? status : 1;
}
