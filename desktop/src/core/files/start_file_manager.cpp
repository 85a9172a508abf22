#include "core/files/start_file_manager.h"

#include "core/files/file_system.h"
#include "core/files/os_error.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <spawn.h>
#include <sys/types.h>
extern char** environ;
#endif

namespace kerfwise {

#if defined(_WIN32)

std::wstring quote_windows_argument(std::wstring_view argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count literally unless a quote follows them.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

std::optional<std::string> start_detached(const ProcessCommand& command) {
  std::wstring command_line = command.command_line;  // CreateProcessW may write into it
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(command.program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process)) {
    return os_error_text(last_os_error());
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return std::nullopt;
}

std::optional<std::string> start_file_manager(const std::filesystem::path& folder,
                                              const ProcessStarter& start) {
  // The program is taken from the Windows folder by its full path: a bare name would be looked
  // up in the working folder first.
  wchar_t windows_folder[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(windows_folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return os_error_text(last_os_error());
  ProcessCommand command;
  command.program = std::filesystem::path(windows_folder) / L"explorer.exe";
  command.command_line = L"explorer " + quote_windows_argument(folder.native());
  return start(command);
}

#else

std::optional<std::string> start_detached(const ProcessCommand& command) {
  std::vector<char*> argv;
  std::vector<std::string> arguments = command.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawnp reports a program that cannot be started; nothing waits for the child.
  if (int error =
          posix_spawnp(&child, command.program.c_str(), nullptr, nullptr, argv.data(), environ)) {
    return errno_text(error);
  }
  return std::nullopt;
}

std::optional<std::string> start_file_manager(const std::filesystem::path& folder,
                                              const ProcessStarter& start) {
#if defined(__APPLE__)
  const std::string program = "open";
#else
  const std::string program = "xdg-open";
#endif
  return start(ProcessCommand{program, {program, folder.native()}});
}

#endif

}  // namespace kerfwise
