#include "core/files/spreadsheet_file.h"

#include <utility>

#include "core/files/native_file.h"
#include "core/files/os_error.h"
#include "core/text/path_text.h"

namespace kerfwise {

namespace {

std::string too_large_text(const std::filesystem::path& path, std::uint64_t most) {
  return "\"" + path_to_text(path.filename()) + "\" is larger than " +
         std::to_string(most / (1024 * 1024)) + " MB; Kerfwise imports smaller files.";
}

}  // namespace

Expected<std::string> read_file_at_most(const std::filesystem::path& path, std::uint64_t most) {
  std::error_code error;
  NativeFile file = NativeFile::open_for_reading(path, error);
  if (error) return fail(os_error_text(error));
  std::uint64_t size = 0;
  if (std::error_code size_error = file.size(size)) return fail(os_error_text(size_error));
  if (size > most) return fail(too_large_text(path, most));

  // Read until the end rather than trusting the size: the file may grow meanwhile, and then
  // the limit still holds.
  std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled > most) return fail(too_large_text(path, most));
      bytes.resize(bytes.size() * 2);
    }
    std::size_t got = 0;
    if (std::error_code read_error = file.read(bytes.data() + filled, bytes.size() - filled, got)) {
      return fail(os_error_text(read_error));
    }
    if (got == 0) break;
    filled += got;
  }
  if (filled > most) return fail(too_large_text(path, most));
  bytes.resize(filled);
  return bytes;
}

Expected<std::optional<SpreadsheetFile>> pick_spreadsheet_file(Platform& platform,
                                                               SpreadsheetPurpose purpose) {
  const char* title =
      purpose == SpreadsheetPurpose::cut_list ? "Import Cut List" : "Import Part Production List";
  const std::optional<std::filesystem::path> chosen =
      platform.pick_file(title, {{"Spreadsheets", {"xlsx", "ods", "csv", "tsv", "txt"}}});
  if (!chosen) return std::optional<SpreadsheetFile>();

  Expected<std::string> bytes = read_file_at_most(*chosen, kMostSpreadsheetBytes);
  if (!bytes) return fail(bytes.error());
  const std::filesystem::path name = chosen->filename();
  return std::optional<SpreadsheetFile>(SpreadsheetFile{
      name.empty() ? std::string("Spreadsheet") : path_to_text(name), std::move(*bytes)});
}

}  // namespace kerfwise
