// Saving one generated text file into the output folder tree:
// base folder / customer / job / category / file name. Every file the engine writes into that
// tree goes through write_output_file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "core/expected.h"

namespace kerfwise {

struct OutputFile {
  std::filesystem::path base_folder;  // as the page passes it; relative means the working folder
  std::string_view customer;
  std::string_view job;
  std::string_view category;
  std::string_view file_name;
};

// base / customer / job / category, each name made safe.
std::filesystem::path output_category_folder(const OutputFile& file);

// Where writing into the tree stopped, so each caller can word its own message.
struct OutputWriteFailure {
  enum class Step { create_folder, check_name, write };
  Step step = Step::write;
  std::filesystem::path path;  // the category folder, or the file
  std::string error;           // the system's text
};

// Creates the category folder with all missing parents and replaces the file there (its name
// made safe) atomically with `content`. Answers the file's path.
std::variant<std::filesystem::path, OutputWriteFailure> write_output_file(const OutputFile& file,
                                                                          std::string_view content);

// write_output_file with the failure as its plain error text.
Expected<std::filesystem::path> save_output_file(const OutputFile& file, std::string_view content);

}  // namespace kerfwise
