// Names of the files and folders a Part Library job build writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kerfwise {

// customer - job - "Part Library" - material ".dxf", each part made safe; a blank customer
// gives "Customer", a blank job "Job".
std::string part_job_file_name(std::string_view customer, std::string_view job,
                               std::string_view material);

// output folder / customer / job / "DXF". A blank job gives the folder "Part Library Job",
// unlike the file name's "Job".
std::filesystem::path part_job_folder(const std::filesystem::path& output_folder,
                                      std::string_view customer, std::string_view job);

// Keeps file names apart that a case-insensitive disk would take for one file: each name that
// repeats an earlier one (ignoring letter case) gets " (2)", " (3)", ... before ".dxf".
std::vector<std::string> keep_file_names_apart(std::vector<std::string> names);

}  // namespace kerfwise
