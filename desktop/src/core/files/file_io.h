// Whole-file reading and writing for the commands. Writes replace a file atomically: the old
// file stays whole until the new one is complete on disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "core/files/native_file.h"
#include "core/text/path_text.h"
#include "core/text/utf8.h"

namespace kerfwise {

// A file being replaced in two steps, so that other work can run while the disk writes:
// constructing it writes the new content to a new temporary file in the target's folder and
// starts its flush to disk; commit waits until the content is on the disk and renames the
// temporary file over the target. Dropped without a successful commit, it removes the temporary
// file, and a file that was at the target is untouched.
class FileReplacement {
 public:
  FileReplacement(const std::filesystem::path& target, std::string_view content);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // The input/output error text of the first step that failed, the write included; nothing
  // once the target holds the new content.
  std::optional<std::string> commit();

 private:
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  NativeFile file_;
  std::optional<std::string> error_;
  bool committed_ = false;
};

// Writes `content` to a new temporary file in the target's folder, flushes it to disk and
// renames it over `target`. Answers the input/output error text on failure, nothing on
// success. Either way no temporary file is left behind, and on failure a file that was at
// `target` is untouched.
std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                 std::string_view content);

// A whole file's bytes in one buffer, allocated at the file's size and filled in place, never
// cleared first: a large drawing costs one pass of reading and no more memory than its size.
class FileBytes {
 public:
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  friend Expected<FileBytes> read_utf8_file_bytes(const std::filesystem::path& path);
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

// The whole file as text. Fails with "stream did not contain valid UTF-8" when the bytes are
// not UTF-8, or with the input/output error text. A byte-order mark stays in the text.
Expected<FileBytes> read_utf8_file_bytes(const std::filesystem::path& path);

// The same, as a string, for the small files where a second copy does not matter.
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
