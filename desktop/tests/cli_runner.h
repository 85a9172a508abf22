// Runs the real kerfwise-cli with standard input from a text and standard output and error
// captured in files of a scratch folder: through the shell on POSIX systems, with
// CreateProcessW and a quoted command line on Windows.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

#if defined(_WIN32)
#include <windows.h>

#include "core/files/start_file_manager.h"
#include "core/text/path_text.h"
#else
#include <sys/wait.h>
#endif

namespace kerfwise {

// A status of -1 means there was no exit status to read: on Windows the process could not be
// created, elsewhere the shell did not exit normally.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

#if defined(_WIN32)

// A child process inherits a handle only if it was created inheritable, hence the TRUE.
// CREATE_ALWAYS empties the file left by an earlier run, while the input file has to exist
// already.
inline HANDLE inheritable_file(const std::filesystem::path& path, bool for_writing) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), for_writing ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ,
                     &inherit, for_writing ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// Arguments are UTF-8, as a script would type them; they reach the program as UTF-16.
inline CliRun run_cli(const std::vector<std::string>& arguments,
                      const std::filesystem::path& scratch, const std::string& input = "") {
  const std::filesystem::path program = KERFWISE_CLI_PATH;
  std::wstring command_line = quote_windows_argument(program.native());
  for (const auto& argument : arguments) {
    // path_from_text serves here as the conversion from UTF-8 to UTF-16; the argument need not be
    // a path.
    command_line += L" " + quote_windows_argument(path_from_text(argument).native());
  }
  write_bytes(scratch / "stdin", input);
  HANDLE in = inheritable_file(scratch / "stdin", false);
  HANDLE out = inheritable_file(scratch / "stdout", true);
  HANDLE err = inheritable_file(scratch / "stderr", true);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  DWORD status = static_cast<DWORD>(-1);
  // CreateProcessW may write into the command line, so it gets the string's own buffer. The TRUE
  // lets the child inherit the three handles.
  if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &startup, &process)) {
    // Before the process ends, its exit code would read as STILL_ACTIVE.
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // The output handles share the files for reading only, so left open they would stop the next run
  // from creating them again.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  return CliRun{static_cast<int>(status), read_bytes(scratch / "stdout"),
                read_bytes(scratch / "stderr")};
}

#else

// Between single quotes the shell interprets nothing, so JSON and backquotes pass unchanged. A
// single quote itself has to close the quotes, stand escaped and open them again: it's becomes
// 'it'\''s'.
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
  // system returns a wait status, not the exit status: on Linux an exit with 2 arrives as 512,
  // from which WEXITSTATUS takes the 2.
  return CliRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_bytes(scratch / "stdout"),
                read_bytes(scratch / "stderr")};
}

#endif

}  // namespace kerfwise
