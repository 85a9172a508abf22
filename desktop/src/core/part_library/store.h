// The Part Library folder: storing byte-for-byte copies of chosen DXF part drawings under new
// library keys, and deleting one stored copy again. The native side keeps nothing else: the
// page holds the list of stored parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expected.h"
#include "core/platform.h"

namespace kerfwise {

// "part-library" in the application's per-user data folder, created with its parents when
// missing. Fails with "unknown path" when the host cannot resolve the data folder, or with the
// system's error text alone when the folder cannot be created.
Expected<std::filesystem::path> locate_part_library_folder(Platform& platform);

// The key of the file at `position` among those chosen in one command started at `millis`:
// millis, "-", position, "-", the stem made safe, ".dxf".
std::string library_key(std::int64_t millis, std::size_t position, std::string_view part_number);

// One drawing copied into the Part Library, with what the analysis found in it.
struct StoredPart {
  std::string library_key;
  std::string file_name;
  std::string part_number;
  double width = 0;
  double height = 0;
  std::size_t entity_count = 0;
  std::vector<std::string> entity_types;
  std::vector<std::string> warnings;
  bool supported = false;
  // The drawing's $INSUNITS as "in", "mm", "cm", "m" or "ft"; "" when unknown or unstated.
  std::string units;
  // When drawings are prepared for cutting, a file that could not be stored is answered in its
  // place with the reason; nothing was stored for it and the other files are unaffected.
  std::optional<std::string> refused;
};

// Asks for DXF files and stores a copy of each, in the order chosen: no parts when the dialog
// is cancelled, or the first failure (the copies this command made before it are removed).
// With `prepare` the drawings are measured as prepared for cutting (dxf/drawing_preparation.h),
// drawings in a declared code page are read, and each file is stored or refused on its own.
Expected<std::vector<StoredPart>> pick_and_store_part_files(Platform& platform,
                                                            bool prepare = false);

// Deletes one stored copy: true when a file was removed, false when there was none. The key is
// made safe first, so only files directly inside the Part Library folder are ever touched.
Expected<bool> delete_library_part_file(Platform& platform, std::string_view library_key);

}  // namespace kerfwise
