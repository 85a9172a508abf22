// What the operating system gives the engine: dialogs, the file manager, the per-user data
// folder and the clock. The desktop window implements it with the toolkit, kerfwise-cli with
// command-line answers and the tests with fakes, so the engine never touches a GUI library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kerfwise {

struct FileFilter {
  std::string name;                     // "Spreadsheet Export"
  std::vector<std::string> extensions;  // without the dot: "csv", "tsv", "txt"
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Modal dialogs. A cancelled dialog answers nullopt or an empty list.
  virtual std::optional<std::filesystem::path> pick_folder(std::string_view title) = 0;
  virtual std::optional<std::filesystem::path> pick_file(
      std::string_view title, const std::vector<FileFilter>& filters) = 0;
  virtual std::vector<std::filesystem::path> pick_files(std::string_view title,
                                                        const std::vector<FileFilter>& filters) = 0;

  // Starts the file manager on a folder without waiting for it. Answers an error text when the
  // program cannot be started, nullopt otherwise.
  virtual std::optional<std::string> open_file_manager(const std::filesystem::path& folder) = 0;

  // The per-user application data folder named by the application identifier.
  virtual std::filesystem::path app_data_folder() = 0;

  // Milliseconds since 1970-01-01 UTC.
  virtual std::int64_t now_millis() = 0;
};

}  // namespace kerfwise
