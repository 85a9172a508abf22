#include <string>

#include "cli/cli_platform.h"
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

std::optional<std::string> start_file_manager(const std::filesystem::path& folder) {
  std::wstring command_line = L"explorer \"" + folder.native() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return os_error_text(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return std::nullopt;
}

#else

std::optional<std::string> start_file_manager(const std::filesystem::path& folder) {
#if defined(__APPLE__)
  std::string program = "open";
#else
  std::string program = "xdg-open";
#endif
  std::string argument = folder.native();
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  // posix_spawnp reports a program that cannot be started; nothing waits for the child.
  if (int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ)) {
    return errno_text(error);
  }
  return std::nullopt;
}

#endif

}  // namespace kerfwise
