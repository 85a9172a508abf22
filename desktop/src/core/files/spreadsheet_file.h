// Choosing a spreadsheet file (a workbook or delimited text) and reading its bytes whole, for
// the page to read: the cut-list import and the Part Library's production list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/expected.h"
#include "core/platform.h"

namespace kerfwise {

// What the file is picked for; each names its own dialog.
enum class SpreadsheetPurpose { cut_list, production_list };

// The page reads no larger file: a cut list of its most rows is a small fraction of this.
inline constexpr std::uint64_t kMostSpreadsheetBytes = std::uint64_t{20} * 1024 * 1024;

struct SpreadsheetFile {
  std::string file_name;  // the chosen file's name, or "Spreadsheet" when it has none
  std::string bytes;
};

// The file's bytes, or the failure: an input/output error text, or, past `most` bytes, a text
// naming the file and the limit (nothing past the limit is read).
Expected<std::string> read_file_at_most(const std::filesystem::path& path, std::uint64_t most);

// Asks for the file: nullopt when the dialog is cancelled, or the read failure.
Expected<std::optional<SpreadsheetFile>> pick_spreadsheet_file(Platform& platform,
                                                               SpreadsheetPurpose purpose);

}  // namespace kerfwise
