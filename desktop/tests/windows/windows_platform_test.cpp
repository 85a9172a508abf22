// The services kerfwise.exe takes from Windows: the data folder, UTF-16 paths, the instance
// mutex, finding and starting the browser, the shell's dialogs. Compiled for Windows only; the
// cross build runs them under Wine.
#if defined(_WIN32)

#include <gtest/gtest.h>
#include <windows.h>
// shlobj.h and shobjidl.h need windows.h before them.
#include <shlobj.h>
#include <shobjidl.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/commands/command_table.h"
#include "core/files/start_file_manager.h"
#include "core/text/path_text.h"
#include "temp_folder.h"
#include "windows/browser_process.h"
#include "windows/browser_program.h"
#include "windows/instance_mutex.h"
#include "windows/windows_platform.h"

namespace kerfwise::windows {
namespace {

namespace fs = std::filesystem;

const fs::path kHelper = path_from_text(KERFWISE_WINDOWS_TEST_HELPER);

// Waits up to ten seconds for `done`.
bool eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool under_wine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The helper's exit code, run to its end.
DWORD run_helper(const std::wstring& arguments) {
  std::wstring line = quote_windows_argument(kHelper.native()) + L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(kHelper.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return static_cast<DWORD>(-1);
  }
  WaitForSingleObject(process.hProcess, 20000);
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

std::wstring environment(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD length = GetEnvironmentVariableW(name, value, 32768);
  return length > 0 && length < 32768 ? std::wstring(value, length) : std::wstring();
}

TEST(WindowsPlatform, DataFolderIsKerfwiseUnderLocalAppData) {
  WindowsPlatform platform;
  const fs::path local = environment(L"LOCALAPPDATA");
  ASSERT_FALSE(local.empty());
  EXPECT_EQ(platform.app_data_folder(), local / L"Kerfwise");
  EXPECT_TRUE(platform.app_data_folder().is_absolute());
}

TEST(WindowsPlatform, ClockIsMillisecondsSince1970) {
  WindowsPlatform platform;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // FILETIME counts 100 ns steps since 1601.
  const auto ticks = (static_cast<std::int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  const std::int64_t expected = ticks / 10000 - 11644473600000LL;
  EXPECT_LT(std::llabs(platform.now_millis() - expected), 5000);
}

TEST(WindowsPlatform, CustomerNamesOutsideAsciiMakeTheirFoldersInUtf16) {
  TempFolder folder;
  WindowsPlatform platform;
  struct Case {
    std::string customer, job;
    std::wstring wide_customer, wide_job;
  };
  const Case cases[] = {
      {"Caf\xC3\xA9 \xC3\x98",
       "K\xC3\xBC"
       "che",
       L"Caf\u00e9 \u00d8", L"K\u00fcche"},
      {"\xE5\xB1\xB1\xE7\x94\xB0\xE6\x9C\xA8\xE5\xB7\xA5", "\xE5\x8E\xA8\xE6\x88\xBF",
       L"\u5c71\u7530\u6728\u5de5", L"\u53a8\u623f"},
  };
  // The base folder's own name is outside ASCII too.
  const fs::path base = folder / L"\u51fa\u529b \u00c5";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.customer);
    const nlohmann::json args = {{"baseFolder", path_to_text(base)},
                                 {"customer", c.customer},
                                 {"job", c.job},
                                 {"category", "DXF"},
                                 {"fileName", c.customer + ".dxf"},
                                 {"content", "0\r\nEOF\r\n"}};
    const CommandAnswer answer = invoke_command("save_output_file", args.dump(), platform);
    ASSERT_EQ(answer.kind, CommandAnswer::Kind::ok) << answer.error;
    // The names on disk are exactly the wide forms, found again by the wide API.
    const fs::path expected =
        base / c.wide_customer / c.wide_job / L"DXF" / (c.wide_customer + L".dxf");
    EXPECT_EQ(path_from_text(answer.result.get<std::string>()), expected);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((base / L"*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> names;
    do {
      if (found.cFileName[0] != L'.') names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_NE(std::find(names.begin(), names.end(), c.wide_customer), names.end());
    EXPECT_EQ(read_bytes(expected), "0\r\nEOF\r\n");
  }
}

TEST(InstanceMutex, OnlyTheFirstHolderIsFirstInThisProcessAndInAnother) {
  const std::wstring name = L"Kerfwise-test-" + std::to_wstring(GetCurrentProcessId());
  {
    const InstanceMutex first(name);
    EXPECT_TRUE(first.first());
    // The namespace written out names the same mutex.
    const InstanceMutex again(L"Local\\" + name);
    EXPECT_FALSE(again.first());
    EXPECT_EQ(run_helper(L"mutex " + name), 11u);
  }
  // Released with its holders.
  EXPECT_EQ(run_helper(L"mutex " + name), 10u);
  const InstanceMutex later(name);
  EXPECT_TRUE(later.first());
}

// App Paths entries of the user's own, removed again at the end. Skips where the machine or
// the user already registers a browser, whose entries would take part in the search.
class AppPaths : public testing::Test {
 protected:
  static constexpr const wchar_t* kKey =
      L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

  void SetUp() override {
    for (const wchar_t* exe : {L"msedge.exe", L"chrome.exe"}) {
      for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, (std::wstring(kKey) + exe).c_str(), 0, KEY_READ, &key) ==
            ERROR_SUCCESS) {
          RegCloseKey(key);
          GTEST_SKIP() << "a browser is registered on this system";
        }
      }
    }
  }
  void TearDown() override { clear(); }

  void clear() {
    for (const wchar_t* exe : {L"msedge.exe", L"chrome.exe"}) {
      RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(kKey) + exe).c_str());
    }
  }

  void register_exe(const wchar_t* exe, const std::wstring& value, DWORD type = REG_SZ) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kKey) + exe).c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

  TempFolder folder;
};

TEST_F(AppPaths, EdgeBeforeChromeRegisteredBeforeInstalledExistingOnly) {
  // Stand-in programs: any existing file will do.
  const fs::path registered = folder / L"Registered \u00d8";
  const fs::path root = folder / L"Program Files";
  fs::create_directories(registered);
  fs::create_directories(root / L"Microsoft\\Edge\\Application");
  fs::copy_file(kHelper, registered / L"msedge.exe");
  fs::copy_file(kHelper, registered / L"chrome.exe");
  const fs::path installed_edge = root / L"Microsoft\\Edge\\Application\\msedge.exe";
  SetEnvironmentVariableW(L"KERFWISE_TEST_FOLDER", registered.c_str());

  struct Entry {
    const wchar_t* exe;
    std::wstring value;
    DWORD type = REG_SZ;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool edge_installed;
    std::optional<BrowserProgram> expected;
  };
  const Case cases[] = {
      {"registered Edge",
       {{L"msedge.exe", (registered / L"msedge.exe").native()}},
       true,
       BrowserProgram{registered / L"msedge.exe", "Microsoft Edge"}},
      {"a quoted value",
       {{L"msedge.exe", L"\"" + (registered / L"msedge.exe").native() + L"\""}},
       false,
       BrowserProgram{registered / L"msedge.exe", "Microsoft Edge"}},
      {"a value with a variable",
       {{L"msedge.exe", L"%KERFWISE_TEST_FOLDER%\\msedge.exe", REG_EXPAND_SZ}},
       false,
       BrowserProgram{registered / L"msedge.exe", "Microsoft Edge"}},
      {"a registered Edge that is gone is passed over",
       {{L"msedge.exe", (folder / L"gone\\msedge.exe").native()}},
       true,
       BrowserProgram{installed_edge, "Microsoft Edge"}},
      {"installed Edge before registered Chrome",
       {{L"chrome.exe", (registered / L"chrome.exe").native()}},
       true,
       BrowserProgram{installed_edge, "Microsoft Edge"}},
      {"Chrome without Edge",
       {{L"chrome.exe", (registered / L"chrome.exe").native()}},
       false,
       BrowserProgram{registered / L"chrome.exe", "Google Chrome"}},
      {"neither", {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    for (const Entry& entry : c.entries) register_exe(entry.exe, entry.value, entry.type);
    std::error_code ignored;
    fs::remove(installed_edge, ignored);
    if (c.edge_installed) fs::copy_file(kHelper, installed_edge);

    const std::optional<BrowserProgram> found = find_app_browser({folder / L"missing", root});
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (!found) continue;
    EXPECT_EQ(found->exe, c.expected->exe);
    EXPECT_EQ(found->name, c.expected->name);
  }
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::istringstream in(read_bytes(file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether the process ends within ten seconds; one that does not is ended here, so that a
// failing test leaves nothing running.
bool ended(DWORD process_id) {
  const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, process_id);
  if (!process) return true;
  const bool done = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  if (!done) TerminateProcess(process, 1);
  CloseHandle(process);
  return done;
}

// Answers the next dialog titled `title` as a user would: types `typed` into its file name box
// and presses its default button, or with nothing to type presses Cancel. Runs beside the
// dialog, which holds the calling thread until it closes. A dialog that is not found by its
// title is cancelled, so a failing test does not wait forever.
class DialogAnswerer {
 public:
  DialogAnswerer(std::wstring title, std::wstring typed)
      : thread_([this, title = std::move(title), typed = std::move(typed)] {
          answered_ = answer(title, typed, owner_);
          if (!answered_) cancel_every_dialog();
        }) {}
  ~DialogAnswerer() { answered(); }
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  // Called once the dialog has answered.
  bool answered() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return answered_;
  }

  // The window that owned the dialog; read after answered().
  HWND owner() const { return owner_; }

 private:
  static HWND file_name_box(HWND dialog) {
    HWND found = nullptr;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM parameter) -> BOOL {
          wchar_t name[32];
          GetClassNameW(child, name, 32);
          if (std::wstring_view(name) != L"Edit" || !IsWindowVisible(child)) return TRUE;
          *reinterpret_cast<HWND*>(parameter) = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }

  static bool answer(const std::wstring& title, const std::wstring& typed, HWND& owner) {
    HWND dialog = nullptr;
    if (!eventually([&] { return (dialog = FindWindowW(nullptr, title.c_str())) != nullptr; })) {
      return false;
    }
    owner = GetWindow(dialog, GW_OWNER);
    if (typed.empty()) return PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    HWND box = nullptr;
    if (!eventually([&] { return (box = file_name_box(dialog)) != nullptr; })) return false;
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    return PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  }

  void cancel_every_dialog() {
    while (!done_) {
      EnumWindows(
          [](HWND window, LPARAM) -> BOOL {
            DWORD process_id = 0;
            GetWindowThreadProcessId(window, &process_id);
            if (process_id == GetCurrentProcessId() && IsWindowVisible(window)) {
              PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
            }
            return TRUE;
          },
          0);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

  std::atomic<bool> done_ = false;
  bool answered_ = false;
  HWND owner_ = nullptr;
  std::thread thread_;
};

// A stand-in browser started as the real one would be.
class AppWindow : public testing::Test {
 protected:
  const std::string url = "http://127.0.0.1:49321/#key=0123456789abcdef";
  TempFolder folder;
  // The profile lies below the user's data folder, whose name may be anything.
  const fs::path profile = folder / L"Caf\u00e9 \u00d8 \u5c71\u7530\\browser";
  const BrowserProgram program{kHelper, "Test Browser"};

  BrowserProcess start() {
    Expected<BrowserProcess> started = BrowserProcess::start_app_window(program, url, profile);
    EXPECT_TRUE(started) << (started ? "" : started.error());
    EXPECT_TRUE(eventually([&] { return fs::exists(profile / "arguments.txt"); }));
    return std::move(started).value();
  }
};

TEST_F(AppWindow, StartsInAppModeWithItsOwnProfileAndEndsWhenItsWindowCloses) {
  BrowserProcess browser = start();
  EXPECT_EQ(lines_of(profile / "arguments.txt"),
            (std::vector<std::string>{"--app=" + url, "--user-data-dir=" + path_to_text(profile),
                                      "--no-first-run", "--no-default-browser-check"}));
  EXPECT_TRUE(browser.running());
  ASSERT_TRUE(eventually([&] { return browser.window() != nullptr; }));

  // Dialogs are owned by the browser's window once its process is named.
  WindowsPlatform platform;
  platform.set_owner_process(browser.process_id());
  EXPECT_EQ(platform.dialog_owner(), browser.window());
  browser.bring_forward();
  if (!under_wine() || !environment(L"DISPLAY").empty()) {
    DialogAnswerer answerer(L"Choose Kerfwise Output Folder", L"");
    EXPECT_EQ(platform.pick_folder("Choose Kerfwise Output Folder"), std::nullopt);
    EXPECT_TRUE(answerer.answered());
    EXPECT_EQ(answerer.owner(), browser.window());
    // Held while the dialog was up, given back after.
    EXPECT_TRUE(IsWindowEnabled(browser.window()));
  }

  // The user closes the window: the browser ends, and that is seen.
  PostMessageW(browser.window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(eventually([&] { return !browser.running(); }));
  // Moving keeps the one process; a moved-from object runs nothing.
  BrowserProcess moved = std::move(browser);
  EXPECT_FALSE(moved.running());
}

TEST_F(AppWindow, TheBrowserAndWhatItStartedEndWithTheProgram) {
  DWORD browser_id = 0;
  DWORD child_id = 0;
  {
    BrowserProcess browser = start();
    browser_id = browser.process_id();
    ASSERT_TRUE(eventually([&] { return fs::exists(profile / "child.txt"); }));
    child_id = static_cast<DWORD>(std::stoul(read_bytes(profile / "child.txt")));
    EXPECT_TRUE(browser.running());
  }
  EXPECT_TRUE(ended(browser_id));
  EXPECT_TRUE(ended(child_id));
}

TEST_F(AppWindow, AProgramThatCannotStartAnswersItsNameAndTheSystemText) {
  const BrowserProgram missing{folder / L"no-such\\msedge.exe", "Microsoft Edge"};
  const Expected<BrowserProcess> started = BrowserProcess::start_app_window(missing, url, profile);
  ASSERT_FALSE(started);
  EXPECT_TRUE(started.error().starts_with("Microsoft Edge could not be started: "))
      << started.error();
  EXPECT_NE(started.error().find("(os error 3)"), std::string::npos) << started.error();
}

// The headless print: the arguments arrive whole, a browser that finishes is waited for, one
// that does not is ended after the timeout with what it started, a missing one is named.
TEST_F(AppWindow, AHeadlessRunIsWaitedForAndEndedAfterItsTime) {
  const fs::path pdf = folder / L"Caf\u00e9 \u00d8\\printing.pdf";
  fs::create_directories(pdf.parent_path());
  const auto arguments_for = [&](const std::string& address) {
    return std::vector<std::string>{"--headless", "--no-pdf-header-footer",
                                    "--user-data-dir=" + path_to_text(profile),
                                    "--print-to-pdf=" + path_to_text(pdf), address};
  };
  const auto finished =
      run_headless(program, arguments_for(url + "/finish"), std::chrono::seconds(30));
  EXPECT_EQ(finished, std::nullopt) << *finished;
  EXPECT_EQ(lines_of(profile / "arguments.txt"), arguments_for(url + "/finish"));
  EXPECT_EQ(read_bytes(pdf), "%PDF-1.7\n");
  ASSERT_TRUE(fs::exists(profile / "child.txt"));
  EXPECT_TRUE(ended(static_cast<DWORD>(std::stoul(read_bytes(profile / "child.txt")))));

  fs::remove(profile / "child.txt");
  // Long enough for a slow start to have started its child.
  EXPECT_EQ(run_headless(program, arguments_for(url + "/stuck"), std::chrono::seconds(3)),
            "Test Browser did not finish within 3 seconds");
  ASSERT_TRUE(fs::exists(profile / "child.txt"));
  EXPECT_TRUE(ended(static_cast<DWORD>(std::stoul(read_bytes(profile / "child.txt")))));

  const BrowserProgram missing{folder / L"no-such\\msedge.exe", "Microsoft Edge"};
  const auto not_started = run_headless(missing, arguments_for(url), std::chrono::seconds(1));
  ASSERT_TRUE(not_started);
  EXPECT_TRUE(not_started->starts_with("Microsoft Edge could not be started (")) << *not_started;
}

class WindowsDialogs : public testing::Test {
 protected:
  void SetUp() override {
    if (under_wine() && environment(L"DISPLAY").empty()) {
      GTEST_SKIP() << "Wine makes dialogs only with an X display";
    }
  }
  TempFolder folder;
  WindowsPlatform platform;
};

TEST_F(WindowsDialogs, PickersAnswerTheTypedPathInUtf16AndCancelAnswersNothing) {
  const fs::path chosen_folder = folder / L"Caf\u00e9 \u00d8 \u5c71\u7530";
  const fs::path chosen_file = chosen_folder / L"\u53a8\u623f 118.csv";
  fs::create_directories(chosen_folder);
  const fs::path second_file = chosen_folder / L"Door.txt";
  write_bytes(chosen_file, "Part,Qty\n");
  write_bytes(second_file, "Part,Qty\n");
  const std::vector<FileFilter> filters{{"Spreadsheet Export", {"csv", "tsv", "txt"}}};
  {
    DialogAnswerer answerer(L"Import Part Production List", chosen_file.native());
    EXPECT_EQ(platform.pick_file("Import Part Production List", filters), chosen_file);
    EXPECT_TRUE(answerer.answered());
  }
  {
    // Several names, in quotes, in the folder shown.
    DialogAnswerer answerer(L"Add DXF Parts \u00d8",
                            L"\"" + chosen_file.native() + L"\" \"" + second_file.native() + L"\"");
    EXPECT_EQ(platform.pick_files("Add DXF Parts \xC3\x98", filters),
              (std::vector<fs::path>{chosen_file, second_file}));
    EXPECT_TRUE(answerer.answered());
  }
  {
    DialogAnswerer answerer(L"Choose Kerfwise Output Folder", chosen_folder.native());
    EXPECT_EQ(platform.pick_folder("Choose Kerfwise Output Folder"), chosen_folder);
    EXPECT_TRUE(answerer.answered());
  }
  {
    DialogAnswerer answerer(L"Choose Kerfwise Output Folder", L"");
    EXPECT_EQ(platform.pick_folder("Choose Kerfwise Output Folder"), std::nullopt);
    EXPECT_TRUE(answerer.answered());
  }
}

TEST_F(WindowsDialogs, TheShellsOpenDialogCanBeMade) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  IFileOpenDialog* dialog = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_PPV_ARGS(&dialog))));
  FILEOPENDIALOGOPTIONS options = 0;
  EXPECT_TRUE(SUCCEEDED(dialog->GetOptions(&options)));
  EXPECT_TRUE(SUCCEEDED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM)));
  const COMDLG_FILTERSPEC filter{L"Spreadsheet Export", L"*.csv;*.tsv;*.txt"};
  EXPECT_TRUE(SUCCEEDED(dialog->SetFileTypes(1, &filter)));
  dialog->Release();
  CoUninitialize();
}

}  // namespace
}  // namespace kerfwise::windows

#endif
