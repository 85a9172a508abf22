// What the tests of the Windows services start in another process:
//   test_helper mutex NAME   exits 10 when it is the first to hold the instance mutex, else 11;
//   test_helper --app=URL --user-data-dir=DIR ...
//                            stands in for a browser: writes its arguments, one a line, to
//                            DIR\arguments.txt, starts a child of its own that waits forever
//                            (its id in DIR\child.txt), and shows a window until it is closed.
//   test_helper --headless ... --user-data-dir=DIR --print-to-pdf=FILE URL
//                            the same without a window: with a URL ending in /finish it writes
//                            a PDF header to FILE and ends, else it waits forever.
#include <windows.h>
// shellapi.h needs windows.h before it.
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/path_text.h"
#include "windows/instance_mutex.h"

namespace {

constexpr wchar_t kWindowClass[] = L"KerfwiseTestBrowser";

std::vector<std::wstring> arguments() {
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> list(split, split + count);
  LocalFree(split);
  return list;
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

int stand_in_browser(const std::vector<std::wstring>& args) {
  std::filesystem::path profile;
  std::filesystem::path pdf;
  std::string lines;
  for (std::size_t i = 1; i < args.size(); ++i) {
    lines += kerfwise::path_to_text(args[i]) + "\n";
    constexpr std::wstring_view kProfile = L"--user-data-dir=";
    constexpr std::wstring_view kPdf = L"--print-to-pdf=";
    if (args[i].starts_with(kProfile)) profile = args[i].substr(kProfile.size());
    if (args[i].starts_with(kPdf)) pdf = args[i].substr(kPdf.size());
  }
  std::filesystem::create_directories(profile);

  std::wstring child_line = L"helper child";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  if (CreateProcessW(args[0].c_str(), child_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     nullptr, &startup, &child)) {
    write_text(profile / "child.txt", std::to_string(child.dwProcessId));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }

  if (args[1] == L"--headless") {
    write_text(profile / "arguments.txt", lines);
    if (!args.back().ends_with(L"/finish")) Sleep(INFINITE);
    write_text(pdf, "%PDF-1.7\n");
    return 0;
  }

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kWindowClass;
  RegisterClassW(&window_class);
  const HWND window =
      CreateWindowExW(0, kWindowClass, L"Kerfwise test browser", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, 400, 300, nullptr, nullptr, window_class.hInstance, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  // Written last: once it is there, the window is too.
  write_text(profile / "arguments.txt", lines);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

int main() {
  const std::vector<std::wstring> args = arguments();
  if (args.size() >= 3 && args[1] == L"mutex") {
    const kerfwise::windows::InstanceMutex mutex(args[2]);
    return mutex.first() ? 10 : 11;
  }
  if (args.size() >= 2 && args[1] == L"child") {
    Sleep(INFINITE);
    return 0;
  }
  if (args.size() >= 2 && (args[1].starts_with(L"--app=") || args[1] == L"--headless")) {
    return stand_in_browser(args);
  }
  return 2;
}
