#include "windows/browser_process.h"

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "core/files/os_error.h"
#include "core/files/start_file_manager.h"
#include "windows/top_window.h"
#include "windows/wide_text.h"

namespace kerfwise::windows {

namespace {

std::error_code last_error() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

// A job whose processes all end when its last handle closes, which is ours: if this program
// ends in any way, crashed or killed included, the window it served goes with it.
UniqueHandle ending_job() {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    job.reset();
  }
  return job;
}

// The ids of the job's processes; the browser starts several (renderers, the GPU process).
std::vector<DWORD> job_process_ids(HANDLE job, DWORD started) {
  std::vector<DWORD> ids{started};
  if (!job) return ids;
  constexpr DWORD kMost = 256;
  std::vector<unsigned char> buffer(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) +
                                    kMost * sizeof(ULONG_PTR));
  auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
  if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list,
                                 static_cast<DWORD>(buffer.size()), nullptr)) {
    return ids;
  }
  for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
    const auto id = static_cast<DWORD>(list->ProcessIdList[i]);
    if (id != started) ids.push_back(id);
  }
  return ids;
}

}  // namespace

std::wstring app_window_command_line(const BrowserProgram& program, const std::string& url,
                                     const std::filesystem::path& profile_folder) {
  std::wstring line = quote_windows_argument(program.exe.native());
  line += L" " + quote_windows_argument(L"--app=" + wide_text(url));
  line += L" " + quote_windows_argument(L"--user-data-dir=" + profile_folder.native());
  line += L" --no-first-run --no-default-browser-check";
  return line;
}

BrowserProcess::BrowserProcess(UniqueHandle job, UniqueHandle process, DWORD process_id)
    : job_(std::move(job)), process_(std::move(process)), process_id_(process_id) {}

kerfwise::Expected<BrowserProcess> BrowserProcess::start_app_window(
    const BrowserProgram& program, const std::string& url,
    const std::filesystem::path& profile_folder) {
  std::error_code made;
  std::filesystem::create_directories(profile_folder, made);
  if (made) {
    return kerfwise::fail("The folder for " + program.name +
                          "'s window could not be made: " + os_error_text(made));
  }
  std::wstring command_line = app_window_command_line(program, url, profile_folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Suspended until it is in the job, so that nothing it starts escapes the job. No handles are
  // inherited: the browser must not hold the instance mutex or the server's socket.
  if (!CreateProcessW(program.exe.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &started)) {
    return kerfwise::fail(program.name + " could not be started: " + os_error_text(last_error()));
  }
  UniqueHandle process(started.hProcess);
  UniqueHandle thread(started.hThread);
  UniqueHandle job = ending_job();
  // Where a job cannot be had, the browser still runs and its end is still seen; only the
  // clean-up after a crash of ours is lost.
  if (job && !AssignProcessToJobObject(job.get(), process.get())) job.reset();
  if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const std::string error = os_error_text(last_error());
    TerminateProcess(process.get(), 1);
    return kerfwise::fail(program.name + " could not be started: " + error);
  }
  // The new window may come to the front on its own.
  AllowSetForegroundWindow(started.dwProcessId);
  return BrowserProcess(std::move(job), std::move(process), started.dwProcessId);
}

bool BrowserProcess::running() const {
  if (!process_) return false;
  if (WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) return true;
  // A browser that hands its window to a process of its own and ends still counts while that
  // window is shown; helpers that linger without a window do not.
  return job_ && top_window_of(job_process_ids(job_.get(), process_id_)) != nullptr;
}

HWND BrowserProcess::window() const {
  if (!process_) return nullptr;
  return top_window_of(job_process_ids(job_.get(), process_id_));
}

void BrowserProcess::bring_forward() {
  const HWND shown = window();
  if (!shown) return;
  if (IsIconic(shown)) ShowWindow(shown, SW_RESTORE);
  DWORD owner = 0;
  GetWindowThreadProcessId(shown, &owner);
  AllowSetForegroundWindow(owner);
  // Windows lets only the foreground program take the front; a second start that hands over
  // calls allow_foreground_handover() first, so this one may. Without that the taskbar entry
  // flashes instead.
  SetForegroundWindow(shown);
}

std::wstring headless_command_line(const BrowserProgram& program,
                                   const std::vector<std::string>& arguments) {
  std::wstring line = quote_windows_argument(program.exe.native());
  for (const std::string& argument : arguments) {
    line += L" " + quote_windows_argument(wide_text(argument));
  }
  return line;
}

std::optional<std::string> run_headless(const BrowserProgram& program,
                                        const std::vector<std::string>& arguments,
                                        std::chrono::milliseconds timeout) {
  std::wstring command_line = headless_command_line(program, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // As for the window: suspended until it is in the job, and no handles inherited.
  if (!CreateProcessW(program.exe.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started)) {
    return program.name + " could not be started (" + os_error_text(last_error()) + ")";
  }
  UniqueHandle process(started.hProcess);
  UniqueHandle thread(started.hThread);
  // Closing the job at the end of this call ends whatever the browser left running.
  UniqueHandle job = ending_job();
  if (job && !AssignProcessToJobObject(job.get(), process.get())) job.reset();
  if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const std::string error = os_error_text(last_error());
    TerminateProcess(process.get(), 1);
    return program.name + " could not be started (" + error + ")";
  }
  const auto wait = static_cast<DWORD>(std::min<std::chrono::milliseconds::rep>(
      std::max<std::chrono::milliseconds::rep>(timeout.count(), 0), INFINITE - 1));
  if (WaitForSingleObject(process.get(), wait) == WAIT_OBJECT_0) return std::nullopt;
  if (job) {
    TerminateJobObject(job.get(), 1);
  } else {
    TerminateProcess(process.get(), 1);
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
  return program.name + " did not finish within " + std::to_string(seconds) +
         (seconds == 1 ? " second" : " seconds");
}

void allow_foreground_handover() { AllowSetForegroundWindow(ASFW_ANY); }

std::optional<std::string> open_in_default_browser(const std::string& url) {
  // The shell may use COM to find the handler of http addresses.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring address = wide_text(url);
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  execute.lpVerb = L"open";
  execute.lpFile = address.c_str();
  execute.nShow = SW_SHOWNORMAL;
  const bool opened = ShellExecuteExW(&execute);
  const std::error_code error = opened ? std::error_code() : last_error();
  if (SUCCEEDED(com)) CoUninitialize();
  if (!opened) return "The default browser could not be opened: " + os_error_text(error);
  return std::nullopt;
}

}  // namespace kerfwise::windows
