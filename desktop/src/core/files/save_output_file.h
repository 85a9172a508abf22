// Saving one generated text file into the output folder tree:
// base folder / customer / job / category / file name.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/expected.h"

namespace kerfwise {

struct OutputFile {
  std::filesystem::path base_folder;  // as the page passes it; relative means the working folder
  std::string_view customer;
  std::string_view job;
  std::string_view category;
  std::string_view file_name;
};

// Creates the category folder (base / customer / job / category, each name sanitised) with all
// missing parents and replaces the file there atomically with `content`. Answers the file's path
// or the error text.
Expected<std::filesystem::path> save_output_file(const OutputFile& file, std::string_view content);

}  // namespace kerfwise
