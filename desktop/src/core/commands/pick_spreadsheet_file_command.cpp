#include "core/commands/commands.h"
#include "core/files/spreadsheet_file.h"
#include "core/text/base64.h"

namespace kerfwise {

CommandAnswer pick_spreadsheet_file_command(CommandArgs& args, Platform& platform) {
  const std::optional<std::string> purpose_text = args.string_or_null("purpose");
  if (args.refusal()) return answer_refusal(*args.refusal());
  SpreadsheetPurpose purpose = SpreadsheetPurpose::cut_list;
  if (purpose_text == "productionList") {
    purpose = SpreadsheetPurpose::production_list;
  } else if (purpose_text && purpose_text != "cutList") {
    return answer_refusal(
        "invalid args `purpose` for command `pick_spreadsheet_file`: expected "
        "\"cutList\" or \"productionList\", found \"" +
        *purpose_text + "\"");
  }

  Expected<std::optional<SpreadsheetFile>> picked = pick_spreadsheet_file(platform, purpose);
  if (!picked) return answer_failure(picked.error());
  if (!*picked) return answer_result(nullptr);

  nlohmann::ordered_json record;
  record["fileName"] = std::move((*picked)->file_name);
  record["size"] = (*picked)->bytes.size();
  record["contentBase64"] = base64_encode((*picked)->bytes);
  return answer_result(std::move(record));
}

}  // namespace kerfwise
