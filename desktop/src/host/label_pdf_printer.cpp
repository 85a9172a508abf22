#include "label_pdf_printer.h"

#include <QByteArray>
#include <QDir>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSet>
#include <QSizeF>
#include <QWebEnginePage>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "core/files/file_io.h"
#include "core/files/save_output_file.h"
#include "core/text/path_text.h"
#include "download_saver.h"
#include "qt_path_text.h"

namespace kerfwise::host {
namespace {

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

QString json_string(std::string_view text) {
  return QString::fromStdString(
      nlohmann::json(std::string(text))
          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// A sheet wider than it is tall is given as a landscape layout of the portrait size, which
// is how page sizes are named.
QPageLayout sheet_layout(double width, double height) {
  const bool landscape = width > height;
  const QSizeF portrait = landscape ? QSizeF(height, width) : QSizeF(width, height);
  return QPageLayout(QPageSize(portrait, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
}

Expected<std::filesystem::path> save_pdf(const LabelPdfRequest& request,
                                         const QString& downloads_folder, std::string_view bytes) {
  if (!blank(request.base_folder)) {
    const OutputFile file{path_from_text(request.base_folder), request.customer, request.job,
                          request.category, request.file_name};
    return save_output_file(file, bytes);
  }
  // Without an output folder the PDF goes where downloads go, never over an existing file.
  QDir().mkpath(downloads_folder);
  const QString name =
      free_download_name(downloads_folder, QString::fromStdString(request.file_name), {});
  const std::filesystem::path target = to_path(QDir(downloads_folder).filePath(name));
  if (auto failure = write_file_atomically(target, bytes)) return fail(*failure);
  return target;
}

}  // namespace

void serve_print_labels_to_pdf(QWebEnginePage& page, const QString& args_json,
                               const QString& downloads_folder,
                               const std::function<void(bool, const QString&)>& reply) {
  const QByteArray args = args_json.toUtf8();
  const Expected<LabelPdfRequest> read =
      read_label_pdf_request(std::string_view(args.constData(), args.size()));
  if (!read) {
    reply(false, json_string(read.error()));
    return;
  }
  const LabelPdfRequest request = *read;
  page.printToPdf(
      [request, downloads_folder, reply](const QByteArray& pdf) {
        if (pdf.isEmpty()) {
          reply(false, json_string("The label sheet could not be printed to PDF."));
          return;
        }
        const Expected<std::filesystem::path> saved =
            save_pdf(request, downloads_folder, std::string_view(pdf.constData(), pdf.size()));
        if (!saved) {
          reply(false, json_string(saved.error()));
          return;
        }
        reply(true, json_string(path_to_text(*saved)));
      },
      sheet_layout(request.page_width, request.page_height));
}

}  // namespace kerfwise::host
