// The Part Library job builder: repeats stored part drawings by their quantities, one job DXF
// per material, and saves and checks each file in the output folder tree.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/expected.h"
#include "platform.h"

namespace kerfwise {

struct PartBuildRequest {
  std::string library_key;
  std::string part_number;  // only for messages
  std::uint32_t quantity = 0;
  std::string material;
};

struct PartLibraryJob {
  std::string customer;
  std::string job;
  double spacing = 0;
  std::optional<std::string> output_folder;
  std::vector<PartBuildRequest> requests;
};

// Above this many bytes of DXF text a build is refused before anything is laid out or written,
// rather than running out of memory.
inline constexpr std::uint64_t kPartJobTextLimit = std::uint64_t{256} * 1024 * 1024;

// Answers the generated-file records (material, fileName, content, pieces, uniqueParts,
// savedPath, bytesWritten), one per material in byte order of the material text, or the first
// failure. Stored drawings are found in the Part Library folder under the platform's data folder.
Expected<nlohmann::ordered_json> build_part_library_job(const PartLibraryJob& job,
                                                        Platform& platform);

}  // namespace kerfwise
