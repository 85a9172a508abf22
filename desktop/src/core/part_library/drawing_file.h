// Reading a stored or chosen part drawing when drawings are prepared for cutting: a drawing in
// UTF-8 is read as always; one that is not, but declares its code page, is read in that page.
#pragma once

#include <filesystem>
#include <string>

#include "core/expected.h"

namespace kerfwise {

struct DrawingFileText {
  std::string bytes;  // the file as it is on disk
  std::string text;   // its text as UTF-8 (the same as `bytes` for a UTF-8 drawing)
};

// Fails with the input/output error text, or, for text that is neither UTF-8 nor declares a
// known code page, with "stream did not contain valid UTF-8" as an unprepared read does.
Expected<DrawingFileText> read_drawing_file(const std::filesystem::path& path);

}  // namespace kerfwise
