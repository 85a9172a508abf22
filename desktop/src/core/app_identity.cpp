#include "core/app_identity.h"

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <windows.h>
// shlobj.h needs windows.h before it.
#include <shlobj.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace kerfwise {

namespace {

#if defined(_WIN32)
// The roaming application data folder as the system knows it, or %APPDATA% when the shell
// cannot answer; empty when neither can. Both are read as UTF-16, so a user name outside the
// ANSI code page survives.
std::filesystem::path roaming_app_data() {
  wchar_t* known = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(
          SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &known))) {
    folder = known;
  }
  CoTaskMemFree(known);
  if (folder.empty()) {
    wchar_t appdata[32768];
    const DWORD length = GetEnvironmentVariableW(L"APPDATA", appdata, 32768);
    if (length > 0 && length < 32768) folder = std::wstring(appdata, length);
  }
  return folder.is_absolute() ? folder : std::filesystem::path();
}
#else
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::filesystem::path home_folder() {
  std::string home = environment("HOME");
  if (!home.empty()) return home;
  // A service started without HOME still has an account entry.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return std::filesystem::current_path();
}
#endif

}  // namespace

std::filesystem::path default_app_data_folder() {
  const std::filesystem::path identifier{std::string(kApplicationIdentifier)};
#if defined(_WIN32)
  // Empty when unknown: the Part Library then fails with "unknown path" rather than landing
  // somewhere else.
  const std::filesystem::path base = roaming_app_data();
  return base.empty() ? base : base / identifier;
#elif defined(__APPLE__)
  return home_folder() / "Library" / "Application Support" / identifier;
#else
  // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
  std::filesystem::path data_home = environment("XDG_DATA_HOME");
  if (data_home.empty() || !data_home.is_absolute()) data_home = home_folder() / ".local" / "share";
  return data_home / identifier;
#endif
}

}  // namespace kerfwise
