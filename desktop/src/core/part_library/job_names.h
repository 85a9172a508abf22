// Names of the files and folders a Part Library job build writes, with their defaults.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/output_names.h"
#include "core/files/save_output_file.h"

namespace kerfwise {

// The material group of requests whose material is blank.
inline constexpr std::string_view kUnspecifiedMaterial = "Unspecified";
// A blank job is kDefaultJob in a job DXF's name but has a folder of its own.
inline constexpr std::string_view kDefaultJobFolder = "Part Library Job";

// The material text trimmed; kUnspecifiedMaterial when that leaves nothing.
std::string part_job_material_group(std::string_view material);

// customer - job - "Part Library" - material ".dxf", each part made safe.
std::string part_job_file_name(std::string_view customer, std::string_view job,
                               std::string_view material);

// Where a job DXF goes: output folder / customer / job / "DXF" / file name. The views point
// into the arguments or at the defaults above.
OutputFile part_job_output_file(const std::filesystem::path& output_folder,
                                std::string_view customer, std::string_view job,
                                std::string_view file_name);

// Keeps file names apart that a case-insensitive disk would take for one file: each name that
// repeats an earlier one (ignoring letter case) gets " (2)", " (3)", ... before ".dxf".
std::vector<std::string> keep_file_names_apart(std::vector<std::string> names);

}  // namespace kerfwise
