#include "core/commands/label_pdf_request.h"

#include <cmath>
#include <optional>

#include "core/commands/command_args.h"

namespace kerfwise {
namespace {

constexpr std::string_view kCommand = "print_labels_to_pdf";
// Larger than any label sheet; a size beyond it is a mistake, not a sheet.
constexpr double kLargestPage = 100;

}  // namespace

Expected<LabelPdfRequest> read_label_pdf_request(std::string_view args_json) {
  Expected<CommandArgs> parsed = CommandArgs::parse(kCommand, args_json);
  if (!parsed) return fail(parsed.error());
  CommandArgs& args = *parsed;
  LabelPdfRequest request;
  request.base_folder = args.string("baseFolder");
  request.customer = args.string("customer");
  request.job = args.string("job");
  request.file_name = args.string("fileName");
  request.page_width = args.number("pageWidth");
  request.page_height = args.number("pageHeight");
  const std::optional<std::string> category = args.string_or_null("category");
  const std::optional<std::string> markup = args.string_or_null("markup");
  if (args.refusal()) return fail(*args.refusal());
  if (category) {
    if (*category != "Labels" && *category != "Reports")
      return fail("invalid args: the category of print_labels_to_pdf is Labels or Reports");
    request.category = *category;
  }
  for (const double side : {request.page_width, request.page_height}) {
    if (!std::isfinite(side) || side <= 0 || side > kLargestPage)
      return fail("invalid args: the page size of print_labels_to_pdf is not a sheet size");
  }
  if (markup) request.markup = *markup;
  return request;
}

}  // namespace kerfwise
