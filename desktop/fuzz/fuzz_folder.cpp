#include "fuzz_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "core/text/path_text.h"

namespace kerfwise::fuzz {

namespace fs = std::filesystem;

namespace {

fs::path make_scratch_folder() {
  std::string pattern = (fs::temp_directory_path() / "kerfwise-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  return fs::path(pattern);
}

struct ScratchFolder {
  fs::path path = make_scratch_folder();
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

}  // namespace

const fs::path& scratch_folder() {
  static const ScratchFolder folder;
  return folder.path;
}

void clear_scratch_folder() {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(scratch_folder(), ignored)) {
    fs::remove_all(entry.path(), ignored);
  }
}

fs::path inside_scratch(std::string_view text) {
  fs::path result = scratch_folder();
  for (const fs::path& part : path_from_text(text).relative_path().lexically_normal()) {
    if (part == "..") continue;
    result /= part;
  }
  return result;
}

}  // namespace kerfwise::fuzz
