#include "core/part_library/store.h"

#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

#include "core/dxf/drawing_analysis.h"
#include "core/dxf/drawing_preparation.h"
#include "core/files/file_io.h"
#include "core/files/file_system.h"
#include "core/files/os_error.h"
#include "core/files/sanitize_path.h"
#include "core/part_library/drawing_file.h"

namespace kerfwise {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPickTitle = "Add DXF Parts to Kerfwise Part Library";
// What the clock of the system reports when it is set before 1970.
constexpr std::string_view kClockBefore1970 = "second time provided was later than self";

struct ChosenFile {
  std::string file_name;
  std::string part_number;
};

// The last component of `path` and its stem, as text, with the fallbacks for a path without a
// file name. The stem drops the last extension; a name whose only dot leads keeps it.
ChosenFile describe_chosen_file(const fs::path& path, std::size_t position) {
  const fs::path name = path.filename();
  if (name.empty() || name == "." || name == "..") {
    const std::string fallback = "Part-" + std::to_string(position + 1);
    return {fallback + ".dxf", fallback};
  }
  return {path_to_text(name), path_to_text(name.stem())};
}

}  // namespace

Expected<fs::path> locate_part_library_folder(Platform& platform) {
  const fs::path data_folder = platform.app_data_folder();
  if (data_folder.empty()) return fail("unknown path");
  fs::path folder = data_folder / "part-library";
  if (std::error_code error = create_folders(folder)) return fail(os_error_text(error));
  return folder;
}

std::string library_key(std::int64_t millis, std::size_t position, std::string_view part_number) {
  return std::to_string(millis) + "-" + std::to_string(position) + "-" +
         sanitize_path_part(part_number) + ".dxf";
}

namespace {

// The copies one command has stored so far. Unless the command completes, they are removed
// again: the page only ever learns keys from a completed command, so a copy left behind by a
// failed one could never be listed or deleted.
class CopiesOfOneCommand {
 public:
  explicit CopiesOfOneCommand(fs::path folder) : folder_(std::move(folder)) {}
  CopiesOfOneCommand(const CopiesOfOneCommand&) = delete;
  CopiesOfOneCommand& operator=(const CopiesOfOneCommand&) = delete;
  ~CopiesOfOneCommand() {
    if (completed_) return;
    for (const std::string& key : keys_) {
      std::error_code ignored;
      fs::remove(folder_ / key, ignored);
    }
  }

  const fs::path& folder() const { return folder_; }
  void stored(std::string key) { keys_.push_back(std::move(key)); }
  void complete() { completed_ = true; }

 private:
  fs::path folder_;
  std::vector<std::string> keys_;
  bool completed_ = false;
};

// Stores one chosen file measured as prepared for cutting; the failure text names the file.
Expected<StoredPart> store_prepared(const fs::path& chosen, const ChosenFile& file,
                                    const fs::path& folder, const std::string& key) {
  Expected<DrawingFileText> content = read_drawing_file(chosen);
  if (!content) return fail("Could not read " + file.file_name + ": " + content.error());
  // Only the findings are kept: the prepared drawing is measured as it is written, so storing
  // takes little more memory than the file.
  const Expected<DrawingFindings> prepared = find_in_prepared_drawing(content->text());
  if (!prepared) return fail(file.file_name + ": " + prepared.error());
  if (prepared->far_coordinate) {
    return fail(file.file_name + ": " + far_coordinate_text(*prepared->far_coordinate));
  }
  // The stored copy is the file's own bytes, whatever page its text is in.
  FileReplacement copy(folder / key, content->bytes());
  if (const std::optional<std::string> failure = copy.commit()) {
    return fail("Could not copy " + file.file_name + " into the Part Library: " + *failure);
  }
  const DrawingFindings& analysis = *prepared;
  std::vector<std::string> warnings = analysis.warnings;
  if (content->warning) warnings.push_back(*content->warning);
  return StoredPart{key,
                    file.file_name,
                    file.part_number,
                    std::fabs(analysis.max_x - analysis.min_x),
                    std::fabs(analysis.max_y - analysis.min_y),
                    analysis.entity_count,
                    analysis.entity_types,
                    std::move(warnings),
                    analysis.supported,
                    std::string(analysis.units),
                    std::nullopt};
}

}  // namespace

Expected<std::vector<StoredPart>> pick_and_store_part_files(Platform& platform, bool prepare) {
  const std::vector<fs::path> chosen =
      platform.pick_files(kPickTitle, {FileFilter{"DXF Files", {"dxf", "DXF"}}});
  std::vector<StoredPart> parts;
  if (chosen.empty()) return parts;

  Expected<fs::path> folder = locate_part_library_folder(platform);
  if (!folder) return fail(folder.error());
  const std::int64_t millis = platform.now_millis();
  if (millis < 0) return fail(std::string(kClockBefore1970));
  if (prepare) {
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      const ChosenFile file = describe_chosen_file(chosen[i], i);
      Expected<StoredPart> part =
          store_prepared(chosen[i], file, *folder, library_key(millis, i, file.part_number));
      if (part) {
        parts.push_back(std::move(*part));
      } else {
        StoredPart& refused = parts.emplace_back();
        refused.file_name = file.file_name;
        refused.part_number = file.part_number;
        refused.refused = part.error();
      }
    }
    return parts;
  }
  CopiesOfOneCommand copies(std::move(*folder));

  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const ChosenFile file = describe_chosen_file(chosen[i], i);
    // The bytes read are the bytes analysed and the bytes stored: the copy is written from
    // them, so it matches the drawing that was checked even if the original changes meanwhile.
    Expected<FileBytes> content = read_utf8_file_bytes(chosen[i]);
    if (!content) return fail("Could not read " + file.file_name + ": " + content.error());
    // The copy goes to the disk while the drawing is analysed; it takes its place in the
    // library only once the analysis has passed.
    const std::string key = library_key(millis, i, file.part_number);
    FileReplacement copy(copies.folder() / key, content->view());
    // The store reports findings only; not keeping the entity list keeps a large drawing's
    // memory at the size of its text.
    const Expected<DrawingFindings> analysis = find_in_part_drawing(content->view());
    if (!analysis) return fail(file.file_name + ": " + analysis.error());
    if (analysis->far_coordinate) {
      return fail(file.file_name + ": " + far_coordinate_text(*analysis->far_coordinate));
    }
    if (const std::optional<std::string> failure = copy.commit()) {
      return fail("Could not copy " + file.file_name + " into the Part Library: " + *failure);
    }
    copies.stored(key);
    parts.push_back(StoredPart{key, file.file_name, file.part_number,
                               std::fabs(analysis->max_x - analysis->min_x),
                               std::fabs(analysis->max_y - analysis->min_y), analysis->entity_count,
                               analysis->entity_types, analysis->warnings, analysis->supported,
                               std::string(analysis->units), std::nullopt});
  }
  copies.complete();
  return parts;
}

Expected<bool> delete_library_part_file(Platform& platform, std::string_view library_key) {
  Expected<fs::path> folder = locate_part_library_folder(platform);
  if (!folder) return fail(folder.error());
  // The safe name has no separators and no leading or trailing dots: it can only name a file
  // directly inside the Part Library folder.
  const fs::path stored = *folder / sanitized_path_part(library_key);
  std::error_code error;
  const PathInfo info = path_info(stored, error);
  if (error || info.kind == PathInfo::Kind::missing) return false;
  // A folder under that name is refused by the system itself, never emptied or removed.
  if (std::error_code remove_error = remove_file(stored)) return fail(os_error_text(remove_error));
  return true;
}

}  // namespace kerfwise
