// "print_labels_to_pdf" in the loopback host: the page sends its print view as a whole HTML
// document, which is served once at an unguessable address to a headless start of the browser
// that prints it to PDF; the PDF is saved into the output folder tree (category Labels, or
// Reports for the cutting diagrams), or into the Downloads folder when no output folder is set.
// Answers the saved file's path.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/bridge_request.h"
#include "host_services.h"
#include "one_time_documents.h"

namespace kerfwise::browser_host {

// The browser's arguments after its program: headless, a profile folder of its own (the
// window's profile is held by the running window), no header or footer, `url` into `pdf`.
std::vector<std::string> headless_print_arguments(const std::string& url,
                                                  const std::filesystem::path& pdf,
                                                  const std::filesystem::path& profile_folder);

// `name`, or "name (1).pdf", "name (2).pdf"… whichever is not taken in `folder`.
std::filesystem::path free_file_path(const std::filesystem::path& folder, std::string_view name);

struct PrintSettings {
  std::optional<std::filesystem::path> browser;  // the --browser option
  std::filesystem::path work_folder;             // the profile and the PDF while it is made
  std::filesystem::path downloads_folder;
  std::chrono::milliseconds timeout{60000};
};

class HeadlessPrinter {
 public:
  // `services` and `documents` must outlive the printer.
  HeadlessPrinter(HostServices& services, OneTimeDocuments& documents, PrintSettings settings);

  // One call of the command: never throws; a refusal or failure is one text.
  BridgeAnswer serve(std::string_view args_json);

 private:
  Expected<std::string> print(std::string_view args_json);

  HostServices& services_;
  OneTimeDocuments& documents_;
  PrintSettings settings_;
};

}  // namespace kerfwise::browser_host
