#include "core/part_library/drawing_file.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "core/files/file_io.h"
#include "core/text/code_page.h"

namespace kerfwise {

Expected<DrawingFileText> read_drawing_file(const std::filesystem::path& path) {
  Expected<FileBytes> utf8 = read_utf8_file_bytes(path);
  if (utf8) {
    std::string text(utf8->view());
    return DrawingFileText{text, text};
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail(utf8.error());
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return fail(utf8.error());
  const std::optional<std::string> declared = declared_code_page(bytes);
  const std::optional<unsigned> page = declared ? code_page_number(*declared) : std::nullopt;
  if (!page) return fail(utf8.error());
  Expected<std::string> text = code_page_to_utf8(bytes, *page);
  if (!text) return fail(text.error());
  return DrawingFileText{std::move(bytes), std::move(*text)};
}

}  // namespace kerfwise
