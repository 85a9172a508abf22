// Runs the real kerfwise-cli through the shell, with standard input from a text and standard
// output and error captured in files of a scratch folder.
#pragma once

#if !defined(_WIN32)

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace kerfwise {

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

inline std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

inline CliRun run_cli(const std::vector<std::string>& arguments,
                      const std::filesystem::path& scratch, const std::string& input = "") {
  std::string command = shell_quote(KERFWISE_CLI_PATH);
  for (const auto& argument : arguments) command.append(" ").append(shell_quote(argument));
  write_bytes(scratch / "stdin", input);
  command.append(" <").append(shell_quote((scratch / "stdin").string()));
  command.append(" >").append(shell_quote((scratch / "stdout").string()));
  command.append(" 2>").append(shell_quote((scratch / "stderr").string()));
  const int raw = std::system(command.c_str());
  return CliRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_bytes(scratch / "stdout"),
                read_bytes(scratch / "stderr")};
}

}  // namespace kerfwise

#endif
