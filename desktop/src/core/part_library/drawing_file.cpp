#include "core/part_library/drawing_file.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "core/files/file_io.h"
#include "core/text/code_page.h"

namespace kerfwise {

Expected<DrawingFileText> read_drawing_file(const std::filesystem::path& path) {
  Expected<FileBytes> utf8 = read_utf8_file_bytes(path);
  if (utf8) return DrawingFileText{std::move(*utf8), {}, {}, std::nullopt};
  std::ifstream file(path, std::ios::binary);
  if (!file) return fail(utf8.error());
  std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return fail(utf8.error());
  const std::optional<std::string> declared = declared_code_page(bytes);
  if (!declared) return fail(utf8.error());
  const std::optional<unsigned> page = code_page_number(*declared);
  if (!page) return fail("code page " + *declared + " is not supported");
  Expected<CodePageText> text = code_page_to_utf8(bytes, *page);
  if (!text) return fail(text.error());
  DrawingFileText read{std::nullopt, std::move(bytes), std::move(text->text), std::nullopt};
  if (text->replaced > 0) {
    read.warning = "Some characters are not defined in code page " + *declared +
                   "; they are shown as \u201c\uFFFD\u201d.";
  }
  return read;
}

}  // namespace kerfwise
