// Choosing a production list exported from a spreadsheet and reading it whole.
#pragma once

#include <optional>
#include <string>

#include "core/expected.h"
#include "core/platform.h"

namespace kerfwise {

struct ProductionListFile {
  std::string file_name;  // the chosen file's name, or "Production List" when it has none
  std::string content;
};

// Asks for the file: nullopt when the dialog is cancelled, or the read failure.
Expected<std::optional<ProductionListFile>> pick_production_list_file(Platform& platform);

}  // namespace kerfwise
