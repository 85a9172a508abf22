#include "core/files/start_file_manager.h"

#include "core/files/file_system.h"
#include "core/files/os_error.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <thread>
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

namespace {

// The spawn's file actions, released when done.
class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

std::string program_name(const ProcessCommand& command) {
  return command.program.filename().string();
}

// The text of a start that ended with `status` (from waitpid), or nothing when it succeeded.
std::optional<std::string> ended_text(const ProcessCommand& command, int status) {
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    if (code == 0) return std::nullopt;
    // xdg-open's status 3: no program that opens folders was found.
    const std::string what =
        code == 3 ? "No file manager was found" : "The file manager could not open the folder";
    return what + " (" + program_name(command) + " exit status " + std::to_string(code) + ").";
  }
  return "The file manager could not open the folder (" + program_name(command) +
         " ended by signal " + std::to_string(WTERMSIG(status)) + ").";
}

}  // namespace

std::optional<std::string> start_detached(const ProcessCommand& command) {
  std::vector<char*> argv;
  std::vector<std::string> arguments = command.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The program's own output must not mix into ours (the command line tool answers on its
  // standard output).
  SpawnActions actions;
  posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // posix_spawnp reports a program that cannot be started at all.
  if (int error = posix_spawnp(&child, command.program.c_str(), actions.get(), nullptr, argv.data(),
                               environ)) {
    return errno_text(error);
  }
  using clock = std::chrono::steady_clock;
  const auto until = clock::now() + command.watch;
  while (true) {
    int status = 0;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return ended_text(command, status);
    if (ended == -1 || clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::optional<std::string> start_file_manager(const std::filesystem::path& folder,
                                              const ProcessStarter& start) {
#if defined(__APPLE__)
  const std::string program = "open";
#else
  const std::string program = "xdg-open";
#endif
  return start(ProcessCommand{program, {program, folder.native()}, std::chrono::seconds(2)});
}

#endif

}  // namespace kerfwise
