// "Print" in the label print view: the page, shown in its print view, is printed into a PDF of
// the label stock's sheet size and saved into the output folder tree (category Labels, or
// Reports for the cutting diagrams), or into the Downloads folder when no output folder is
// set. Answers the saved file's path.
#pragma once

#include <QString>
#include <functional>
#include <string_view>

#include "core/commands/label_pdf_request.h"

class QWebEnginePage;

namespace kerfwise::host {

// Serves one call: reads `args_json`, prints and saves. `reply(ok, json_text)` gets the saved
// path as a JSON string, or the refusal or error text as one.
void serve_print_labels_to_pdf(QWebEnginePage& page, const QString& args_json,
                               const QString& downloads_folder,
                               const std::function<void(bool, const QString&)>& reply);

}  // namespace kerfwise::host
