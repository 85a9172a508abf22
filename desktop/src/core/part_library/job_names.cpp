/*
 * Turns customer, job and material texts into file names and an output location, replacing blank
 * texts with defaults. The material group is meant to be settled first, because part_job_file_name
 * has no fallback for a blank material. Names can then be passed together through
 * keep_file_names_apart.
 */
#include "core/part_library/job_names.h"

#include <set>

#include "core/files/sanitize_path.h"
#include "core/text/case_fold.h"
#include "core/text/path_text.h"
#include "core/text/unicode_white_space.h"

namespace kerfwise {
namespace {

// Only given text is sanitized; the fallback is used as it is.
std::string safe_or(std::string_view text, std::string_view fallback) {
  if (trim_white_space(text).empty()) return std::string(fallback);
  return sanitize_path_part(text);
}

// Returns a view of one argument, untrimmed, so that argument must outlive the result.
std::string_view text_or(std::string_view text, std::string_view fallback) {
  return trim_white_space(text).empty() ? fallback : text;
}

}  // namespace

std::string part_job_material_group(std::string_view material) {
  return std::string(text_or(trim_white_space(material), kUnspecifiedMaterial));
}

std::string part_job_file_name(std::string_view customer, std::string_view job,
                               std::string_view material) {
  return safe_or(customer, kDefaultCustomer) + " - " + safe_or(job, kDefaultJob) +
         " - Part Library - " + sanitize_path_part(material) + ".dxf";
}

OutputFile part_job_output_file(const std::filesystem::path& output_folder,
                                std::string_view customer, std::string_view job,
                                std::string_view file_name) {
  return {output_folder, text_or(customer, kDefaultCustomer), text_or(job, kDefaultJobFolder),
          "DXF", file_name};
}

std::vector<std::string> keep_file_names_apart(std::vector<std::string> names) {
  std::set<std::string> taken;
  for (std::string& name : names) {
    const std::string_view extension = name.ends_with(".dxf") ? ".dxf" : "";
    const std::string stem = name.substr(0, name.size() - extension.size());
    std::string candidate = name;
    // Checks each numbered name too: "a.dxf", "A.dxf", "a (2).dxf" become "a.dxf", "A (2).dxf", "a
    // (2) (2).dxf".
    for (int copy = 2; taken.contains(fold_case(candidate)); ++copy) {
      candidate = stem + " (" + std::to_string(copy) + ")" + std::string(extension);
    }
    taken.insert(fold_case(candidate));
    name = std::move(candidate);
  }
  return names;
}

}  // namespace kerfwise
