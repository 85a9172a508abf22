// Whole-file reading and writing for the commands. Writes replace a file atomically: the old
// file stays whole until the new one is complete on disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "core/text/path_text.h"
#include "core/text/utf8.h"

namespace kerfwise {

// Writes `content` to a new temporary file in the target's folder, flushes it to disk and
// renames it over `target`. Answers the input/output error text on failure, nothing on
// success. Either way no temporary file is left behind, and on failure a file that was at
// `target` is untouched.
std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                 std::string_view content);

// The whole file as text. Fails with "stream did not contain valid UTF-8" when the bytes are
// not UTF-8, or with the input/output error text. A byte-order mark stays in the text.
Expected<std::string> read_utf8_file(const std::filesystem::path& path);

// Tests provoke write failures with this: while an instance lives, write_file_atomically
// fails at the given stage with the given errno value (after writing `bytes_before_failure`
// bytes of the temporary file for the write stage). Tests only; not thread-safe.
class ScopedWriteFault {
 public:
  enum class Stage { write, rename };
  ScopedWriteFault(Stage stage, int errno_value, std::size_t bytes_before_failure = 0);
  ~ScopedWriteFault();
  ScopedWriteFault(const ScopedWriteFault&) = delete;
  ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

}  // namespace kerfwise
