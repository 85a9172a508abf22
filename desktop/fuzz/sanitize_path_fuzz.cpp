// sanitize_path_part on arbitrary text: the result is always one usable path component.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/files/sanitize_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string part = kerfwise::sanitize_path_part(text);
  if (part.empty() || part == "." || part == "..") std::abort();
  if (part.find_first_of("\"*/:<>?\\|") != std::string::npos) std::abort();
  if (part.front() == '.' || part.back() == '.') std::abort();
  const std::filesystem::path component = kerfwise::sanitized_path_part(text);
  if (component.has_parent_path() || component.has_root_path()) std::abort();
  return 0;
}
