// Reading a stored or chosen part drawing when drawings are prepared for cutting: a drawing in
// UTF-8 is read as always; one that is not, but declares its code page, is read in that page.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/expected.h"

namespace kerfwise {

struct DrawingFileText {
  std::string bytes;  // the file as it is on disk
  std::string text;   // its text as UTF-8 (the same as `bytes` for a UTF-8 drawing)
  // Said when some bytes are not defined in the declared code page (they read as U+FFFD).
  std::optional<std::string> warning;
};

// Fails with the input/output error text; for text that is not UTF-8 and declares no code page,
// with "stream did not contain valid UTF-8" as an unprepared read does; for a declared page this
// build cannot read, with "code page BIG5 is not supported" (naming the page as declared).
Expected<DrawingFileText> read_drawing_file(const std::filesystem::path& path);

}  // namespace kerfwise
