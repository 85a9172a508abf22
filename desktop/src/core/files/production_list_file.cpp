/*
 * Lets the user pick a part list through the platform's file dialog and returns its display name
 * with its whole UTF-8 text, unparsed.
 */
#include "core/files/production_list_file.h"

#include <filesystem>
#include <utility>

#include "core/files/file_io.h"
#include "core/text/path_text.h"

namespace kerfwise {

Expected<std::optional<ProductionListFile>> pick_production_list_file(Platform& platform) {
  const std::optional<std::filesystem::path> chosen = platform.pick_file(
      "Import Part Production List", {{"Spreadsheet Export", {"csv", "tsv", "txt"}}});
  // No choice is a success with an empty optional, which callers can tell apart from a failed
  // read.
  if (!chosen) return std::optional<ProductionListFile>();

  const std::filesystem::path name = chosen->filename();
  Expected<std::string> content = read_utf8_file(*chosen);
  if (!content) return fail(content.error());
  return std::optional<ProductionListFile>(ProductionListFile{
      name.empty() ? std::string("Production List") : path_to_text(name), std::move(*content)});
}

}  // namespace kerfwise
