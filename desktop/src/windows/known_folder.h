// Folders the shell knows by id.
#pragma once

#include <windows.h>
// shlobj.h needs windows.h before it.
#include <shlobj.h>

#include <filesystem>

namespace kerfwise::windows {

// The folder as the system knows it, whether or not it exists yet; empty when unknown.
inline std::filesystem::path known_folder(REFKNOWNFOLDERID id) {
  wchar_t* known = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &known)) && known) {
    folder = known;
  }
  CoTaskMemFree(known);
  return folder.is_absolute() ? folder : std::filesystem::path();
}

}  // namespace kerfwise::windows
