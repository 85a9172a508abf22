#include "core/files/set_aside_output_files.h"

#include <system_error>
#include <variant>

#include "core/files/file_system.h"
#include "core/files/os_error.h"
#include "core/files/sanitize_path.h"
#include "core/files/save_output_file.h"

namespace kerfwise {

namespace {

namespace fs = std::filesystem;

// More copies of one name than any shop keeps; past it the file stays where it is.
constexpr int kMostNumberedCopies = 999;

// "x.dxf", "x (2).dxf", "x (3).dxf"...
fs::path numbered(const fs::path& name, int number) {
  if (number == 1) return name;
  const fs::path suffix = " (" + std::to_string(number) + ")";
  return fs::path(name.stem().native() + suffix.native() + name.extension().native());
}

// Moves one file into `aside` under its own name, or the first numbered one that is free;
// answers where it went.
std::variant<fs::path, std::error_code> move_aside(const fs::path& file, const fs::path& aside) {
  if (std::error_code error = create_folders(aside)) return error;
  std::error_code error;
  for (int number = 1; number <= kMostNumberedCopies; ++number) {
    const fs::path target = aside / numbered(file.filename(), number);
    error = move_file(file, target);
    if (!error) return target;
    // Any failure but a taken name is the answer.
    std::error_code probe;
    if (path_info(target, probe).kind == PathInfo::Kind::missing) break;
  }
  return error;
}

}  // namespace

SetAsideResult set_aside_output_files(const OutputPlace& place,
                                      std::span<const OutputFileName> files,
                                      std::string_view build) {
  SetAsideResult result;
  for (const OutputFileName& entry : files) {
    const OutputFile output{place.base_folder, place.customer, place.job, entry.category,
                            entry.file_name};
    const fs::path folder = output_category_folder(output);
    const fs::path file = folder / sanitized_path_part(entry.file_name);
    std::error_code error;
    const PathInfo info = path_info(file, error);
    if (error) {
      result.failed.push_back({entry.file_name, os_error_text(error)});
      continue;
    }
    // Only files: a folder of that name is not one the program wrote.
    if (info.kind != PathInfo::Kind::file) continue;
    const fs::path aside =
        folder / sanitized_path_part(kEarlierBuildsFolder) / sanitized_path_part(build);
    auto moved = move_aside(file, aside);
    if (auto* failure = std::get_if<std::error_code>(&moved)) {
      result.failed.push_back({entry.file_name, os_error_text(*failure)});
    } else {
      result.moved.push_back({entry.file_name, std::get<fs::path>(std::move(moved))});
    }
  }
  return result;
}

}  // namespace kerfwise
