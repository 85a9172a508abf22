// Moving files of an earlier build out of the way of a new one: each named file of a category
// folder of the output tree goes into that folder's "Earlier builds" / <build> folder, so the
// files a shop cuts from are only the new build's. Nothing is deleted or replaced.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"

namespace kerfwise {

// The folder the set-aside files go under inside their category folder.
inline constexpr std::string_view kEarlierBuildsFolder = "Earlier builds";

struct OutputFileName {
  std::string category;
  std::string file_name;
};

struct SetAsideFile {
  std::string file_name;       // as asked for
  std::filesystem::path path;  // where it is now
};

struct SetAsideFailure {
  std::string file_name;  // as asked for
  std::string error;      // the system's text; the file stays where it was
};

struct SetAsideResult {
  std::vector<SetAsideFile> moved;
  std::vector<SetAsideFailure> failed;
};

struct OutputPlace {
  std::filesystem::path base_folder;
  std::string_view customer;
  std::string_view job;
};

// Moves each named file that exists in base / customer / job / category into
// category / "Earlier builds" / `build` (every name made safe as the writer makes it). A name
// with no file is passed over; a file whose name is taken there is numbered ("x (2).dxf").
// One file that cannot be moved is reported in `failed` and the others still move.
SetAsideResult set_aside_output_files(const OutputPlace& place,
                                      std::span<const OutputFileName> files,
                                      std::string_view build);

}  // namespace kerfwise
