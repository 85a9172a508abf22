// The Part Library folder and its two commands: storing byte-for-byte copies of chosen DXF
// part drawings under new library keys, and deleting one stored copy again. The native side
// keeps nothing else: the page holds the list of stored parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/drawing_analysis.h"
#include "core/expected.h"
#include "platform.h"

namespace kerfwise {

// "part-library" in the application's per-user data folder, created with its parents when
// missing. Fails with "unknown path" when the host cannot resolve the data folder, or with the
// system's error text alone when the folder cannot be created.
Expected<std::filesystem::path> locate_part_library_folder(Platform& platform);

// The key of the file at `position` among those chosen in one command started at `millis`:
// millis, "-", position, "-", the stem made safe, ".dxf".
std::string library_key(std::int64_t millis, std::size_t position, std::string_view part_number);

// The stored-part record, members in this order: libraryKey, fileName, partNumber, width,
// height, entityCount, entityTypes, warnings, supported.
nlohmann::ordered_json stored_part_record(std::string_view key, std::string_view file_name,
                                          std::string_view part_number,
                                          const DrawingAnalysis& analysis);

// `pick_and_store_part_files`: the array of stored-part records, empty when the dialog is
// cancelled, or one failure text.
Expected<nlohmann::ordered_json> pick_and_store_part_files(Platform& platform);

// `delete_library_part_file`: null, or one failure text. The key is made safe first, so only
// files directly inside the Part Library folder are ever touched; a missing file is no failure.
Expected<nlohmann::ordered_json> delete_library_part_file(Platform& platform,
                                                          std::string_view library_key);

}  // namespace kerfwise
