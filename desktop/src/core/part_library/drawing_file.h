// Reading a stored or chosen part drawing when drawings are prepared for cutting: a drawing in
// UTF-8 is read as always; one that is not, but declares its code page, is read in that page.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "core/files/file_io.h"

namespace kerfwise {

// A drawing in UTF-8 is held once, its bytes being its text.
struct DrawingFileText {
  std::optional<FileBytes> utf8;  // the file, when it is UTF-8
  std::string in_code_page;       // else the file as it is on disk
  std::string decoded;            // and its text as UTF-8
  // Said when some bytes are not defined in the declared code page (they read as U+FFFD).
  std::optional<std::string> warning;

  // The file as it is on disk.
  std::string_view bytes() const { return utf8 ? utf8->view() : std::string_view(in_code_page); }
  // Its text as UTF-8.
  std::string_view text() const { return utf8 ? utf8->view() : std::string_view(decoded); }
};

// Fails with the input/output error text; for text that is not UTF-8 and declares no code page,
// with "stream did not contain valid UTF-8" as an unprepared read does; for a declared page this
// build cannot read, with "code page BIG5 is not supported" (naming the page as declared).
Expected<DrawingFileText> read_drawing_file(const std::filesystem::path& path);

}  // namespace kerfwise
