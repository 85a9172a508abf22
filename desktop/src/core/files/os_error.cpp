#include "core/files/os_error.h"

#if defined(_WIN32)
#include <windows.h>

#include "core/text/utf8.h"
#endif

namespace kerfwise {

namespace {

#if defined(_WIN32)
// Windows' own text for a system error code, in the user's language, as UTF-8 (the standard
// library's text would be in the ANSI code page).
std::string windows_message(int code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return "Unknown error";
  std::string message = utf16_to_utf8_lossy(std::wstring_view(buffer, length));
  LocalFree(buffer);
  return message;
}
#endif

std::string message_of(std::error_code error) {
#if defined(_WIN32)
  if (error.category() == std::system_category()) return windows_message(error.value());
#endif
  return error.message();
}

}  // namespace

std::string os_error_text(std::error_code error) {
  std::string message = message_of(error);
  // Some systems end their messages with a line break.
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return message + " (os error " + std::to_string(error.value()) + ")";
}

std::string errno_text(int errno_value) {
  return os_error_text(std::error_code(errno_value, std::generic_category()));
}

}  // namespace kerfwise
