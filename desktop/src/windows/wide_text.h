// UTF-8 text as the wide (UTF-16) text that the Windows API takes; broken sequences become
// U+FFFD.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kerfwise::windows {

inline std::wstring wide_text(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
  if (needed > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
  return wide;
}

}  // namespace kerfwise::windows
