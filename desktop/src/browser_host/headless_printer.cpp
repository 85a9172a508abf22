#include "headless_printer.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "core/commands/label_pdf_request.h"
#include "core/files/file_io.h"
#include "core/files/os_error.h"
#include "core/files/sanitize_path.h"
#include "core/files/save_output_file.h"
#include "core/text/path_text.h"

namespace kerfwise::browser_host {
namespace {

constexpr char kFailure[] = "The label sheet could not be printed to PDF: ";

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string json_string(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Expected<std::string> read_pdf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("the browser wrote no PDF");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("the PDF the browser wrote could not be read");
  // A PDF begins with its version line; an empty or cut-off file is not a printout.
  if (bytes.rfind("%PDF-", 0) != 0) return fail("the browser wrote no PDF");
  return bytes;
}

// The PDF being made, removed however printing ends.
class WorkFile {
 public:
  explicit WorkFile(std::filesystem::path path) : path_(std::move(path)) { remove(); }
  ~WorkFile() { remove(); }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  void remove() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  std::filesystem::path path_;
};

}  // namespace

std::vector<std::string> headless_print_arguments(const std::string& url,
                                                  const std::filesystem::path& pdf,
                                                  const std::filesystem::path& profile_folder) {
  return {"--headless",
          "--disable-gpu",
          "--no-pdf-header-footer",
          "--no-first-run",
          "--no-default-browser-check",
          "--user-data-dir=" + path_to_text(profile_folder),
          "--print-to-pdf=" + path_to_text(pdf),
          url};
}

std::filesystem::path free_file_path(const std::filesystem::path& folder, std::string_view name) {
  const std::filesystem::path bare = sanitized_path_part(name);
  std::error_code error;
  if (!std::filesystem::exists(folder / bare, error)) return folder / bare;
  const std::string stem = path_to_text(bare.stem());
  const std::string extension = path_to_text(bare.extension());
  for (int number = 1;; ++number) {
    const std::filesystem::path candidate =
        folder / path_from_text(stem + " (" + std::to_string(number) + ")" + extension);
    if (!std::filesystem::exists(candidate, error)) return candidate;
  }
}

HeadlessPrinter::HeadlessPrinter(HostServices& services, OneTimeDocuments& documents,
                                 PrintSettings settings)
    : services_(services), documents_(documents), settings_(std::move(settings)) {}

BridgeAnswer HeadlessPrinter::serve(std::string_view args_json) {
  const Expected<std::string> saved = print(args_json);
  if (!saved) return {false, json_string(saved.error())};
  return {true, json_string(*saved)};
}

Expected<std::string> HeadlessPrinter::print(std::string_view args_json) {
  Expected<LabelPdfRequest> read = read_label_pdf_request(args_json);
  if (!read) return fail(read.error());
  const LabelPdfRequest& request = *read;
  // This host cannot see the page it serves: the page must send what it shows.
  if (blank(request.markup))
    return fail("invalid args: print_labels_to_pdf needs the print view's markup here");

  std::error_code error;
  std::filesystem::create_directories(settings_.work_folder, error);
  if (error) return fail(kFailure + os_error_text(error) + ".");
  const auto address = documents_.offer(request.markup, settings_.timeout);
  if (!address) return fail(kFailure + address.error() + ".");
  const WorkFile pdf(settings_.work_folder / "printing.pdf");
  const auto failure = services_.run_headless_browser(
      settings_.browser,
      headless_print_arguments(*address, pdf.path(), settings_.work_folder / "profile"),
      settings_.timeout);
  documents_.withdraw(*address);
  if (failure) return fail(kFailure + *failure + ".");
  const Expected<std::string> bytes = read_pdf(pdf.path());
  if (!bytes) return fail(kFailure + bytes.error() + ".");

  if (!blank(request.base_folder)) {
    const OutputFile file{path_from_text(request.base_folder), request.customer, request.job,
                          request.category, request.file_name};
    auto saved = save_output_file(file, *bytes);
    if (!saved) return fail(saved.error());
    return path_to_text(*saved);
  }
  // Without an output folder the PDF goes where downloads go, never over an existing file.
  if (settings_.downloads_folder.empty()) return fail("The Downloads folder is unknown.");
  std::filesystem::create_directories(settings_.downloads_folder, error);
  const std::filesystem::path target =
      free_file_path(settings_.downloads_folder, request.file_name);
  if (auto written = write_file_atomically(target, *bytes)) return fail(*written);
  return path_to_text(target);
}

}  // namespace kerfwise::browser_host
