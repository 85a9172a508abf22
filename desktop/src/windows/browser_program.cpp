#include "windows/browser_program.h"

#include <windows.h>

#include <string>
#include <system_error>

#include "windows/known_folder.h"

namespace kerfwise::windows {

namespace {

struct Candidate {
  const wchar_t* exe_name;
  const wchar_t* install_folder;  // below a program folder
  const char* name;
};

constexpr Candidate kCandidates[] = {
    {L"msedge.exe", L"Microsoft\\Edge\\Application", "Microsoft Edge"},
    {L"chrome.exe", L"Google\\Chrome\\Application", "Google Chrome"},
};

bool is_file(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::wstring expanded(const std::wstring& text) {
  const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (needed == 0) return text;
  std::wstring out(needed, L'\0');
  const DWORD written = ExpandEnvironmentStringsW(text.c_str(), out.data(), needed);
  if (written == 0 || written > needed) return text;
  out.resize(written - 1);
  return out;
}

// The App Paths entry's default value: the program's full path, sometimes in quotes, sometimes
// with %variables%.
std::filesystem::path app_path(HKEY root, REGSAM view, const wchar_t* exe_name) {
  const std::wstring subkey =
      std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + exe_name;
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
    return {};
  }
  constexpr DWORD kTypes = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  DWORD bytes = 0;
  std::wstring value;
  if (RegGetValueW(key, nullptr, nullptr, kTypes, nullptr, nullptr, &bytes) == ERROR_SUCCESS &&
      bytes > 0) {
    value.resize(bytes / sizeof(wchar_t));
    if (RegGetValueW(key, nullptr, nullptr, kTypes, nullptr, value.data(), &bytes) ==
        ERROR_SUCCESS) {
      value.resize(wcsnlen(value.c_str(), value.size()));
    } else {
      value.clear();
    }
  }
  RegCloseKey(key);
  value = expanded(value);
  if (value.size() >= 2 && value.front() == L'"') {
    const std::size_t closing = value.find(L'"', 1);
    value = value.substr(1, closing == std::wstring::npos ? std::wstring::npos : closing - 1);
  }
  return value;
}

std::optional<BrowserProgram> registered(const Candidate& candidate) {
  // The user's entry first; the machine's may be written by a 32-bit installer, so both views.
  const std::filesystem::path paths[] = {
      app_path(HKEY_CURRENT_USER, 0, candidate.exe_name),
      app_path(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, candidate.exe_name),
      app_path(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, candidate.exe_name),
  };
  for (const auto& path : paths) {
    if (is_file(path)) return BrowserProgram{path, candidate.name};
  }
  return std::nullopt;
}

std::optional<BrowserProgram> installed(const Candidate& candidate,
                                        const std::vector<std::filesystem::path>& roots) {
  for (const auto& root : roots) {
    if (root.empty()) continue;
    const std::filesystem::path path = root / candidate.install_folder / candidate.exe_name;
    if (is_file(path)) return BrowserProgram{path, candidate.name};
  }
  return std::nullopt;
}

}  // namespace

std::optional<BrowserProgram> find_app_browser(
    const std::vector<std::filesystem::path>& install_roots) {
  for (const Candidate& candidate : kCandidates) {
    if (auto found = registered(candidate)) return found;
    if (auto found = installed(candidate, install_roots)) return found;
  }
  return std::nullopt;
}

std::optional<BrowserProgram> find_app_browser() {
  return find_app_browser({known_folder(FOLDERID_ProgramFilesX86),
                           known_folder(FOLDERID_ProgramFiles),
                           known_folder(FOLDERID_LocalAppData)});
}

}  // namespace kerfwise::windows
