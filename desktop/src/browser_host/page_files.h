// The page's files, built into the program from src/ (and the bridge script beside them).
#pragma once

#include <span>
#include <string_view>

namespace kerfwise::browser_host {

struct PageFile {
  std::string_view path;  // the request path: "/index.html", "/app/main.js"
  std::string_view bytes;
};

std::span<const PageFile> page_files();

}  // namespace kerfwise::browser_host
