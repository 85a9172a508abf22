#include "core/app_identity.h"

#include <cstdlib>
#include <string>

#if !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>
#endif

namespace kerfwise {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

#if !defined(_WIN32)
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
  const char* appdata = std::getenv("APPDATA");
  std::filesystem::path base =
      appdata ? std::filesystem::path(appdata) : std::filesystem::temp_directory_path();
  return base / identifier;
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
