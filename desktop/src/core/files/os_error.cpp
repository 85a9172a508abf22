#include "core/files/os_error.h"

namespace kerfwise {

std::string os_error_text(std::error_code error) {
  std::string message = error.message();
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
