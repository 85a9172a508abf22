// The arguments of "print_labels_to_pdf", which both hosts serve themselves (printing needs the
// browser engine): the page's size, the output tree's names, and optionally the print view's
// markup, which the loopback host prints with a headless browser.
#pragma once

#include <string>
#include <string_view>

#include "core/expected.h"

namespace kerfwise {

struct LabelPdfRequest {
  std::string base_folder;  // blank: no output folder is set
  std::string customer;
  std::string job;
  std::string file_name;
  double page_width = 0;  // inches
  double page_height = 0;
  std::string category = "Labels";  // "Labels" or "Reports"
  std::string markup;               // a whole HTML document; empty when not sent
};

// Reads the command's arguments; a missing, mistyped or unusable one is refused with a text
// that begins "invalid args".
Expected<LabelPdfRequest> read_label_pdf_request(std::string_view args_json);

}  // namespace kerfwise
