#include "core/files/file_io.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/files/file_system.h"
#include "core/files/native_file.h"
#include "core/files/os_error.h"
#include "core/memory/huge_pages.h"

namespace kerfwise {

namespace {

struct Fault {
  ScopedWriteFault::Stage stage;
  int errno_value;
  std::size_t bytes_before_failure;
};
std::optional<Fault> active_fault;

std::error_code fault_error(const Fault& fault) {
  return std::error_code(fault.errno_value, std::generic_category());
}

std::string temporary_name() {
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  const unsigned long long value =
      (static_cast<unsigned long long>(device()) << 32) ^ device() ^ counter.fetch_add(1);
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", value);
  // Short and fixed in length, so a target name near the file-name limit still fits.
  return std::string(".kerfwise-") + text + ".tmp";
}

// Creates a temporary file beside `target` that did not exist before.
NativeFile create_temporary(const std::filesystem::path& target, std::filesystem::path& temporary,
                            std::error_code& error) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = target.parent_path() / temporary_name();
    NativeFile file = NativeFile::create_new(temporary, error);
    if (!error || !NativeFile::already_exists(error)) return file;
  }
  return NativeFile();
}

std::error_code write_content(NativeFile& file, std::string_view content) {
  if (active_fault && active_fault->stage == ScopedWriteFault::Stage::write) {
    const std::size_t before = std::min(active_fault->bytes_before_failure, content.size());
    if (std::error_code error = file.write_all(content.substr(0, before))) return error;
    return fault_error(*active_fault);
  }
  if (std::error_code error = file.write_all(content)) return error;
  // The disk starts on the bytes now; whatever the caller does meanwhile shortens the wait in
  // commit.
  file.start_flush_to_disk();
  return {};
}

}  // namespace

FileReplacement::FileReplacement(const std::filesystem::path& target, std::string_view content)
    : target_(target) {
  std::error_code error;
  file_ = create_temporary(target, temporary_, error);
  if (error) {
    temporary_.clear();
    error_ = os_error_text(error);
    return;
  }
  if (std::error_code write_error = write_content(file_, content)) {
    error_ = os_error_text(write_error);
    discard();
  }
}

FileReplacement::~FileReplacement() {
  if (!committed_) discard();
}

void FileReplacement::discard() {
  file_.close();
  if (!temporary_.empty()) remove_file(temporary_);
  temporary_.clear();
}

std::optional<std::string> FileReplacement::commit() {
  if (error_) return error_;
  if (std::error_code flush_error = file_.flush_to_disk()) {
    discard();
    return error_ = os_error_text(flush_error);
  }
  if (std::error_code close_error = file_.close()) {
    discard();
    return error_ = os_error_text(close_error);
  }

#if !defined(_WIN32)
  // A replaced file keeps its permissions. (Windows gives the new file the folder's
  // inherited access rules, as it would any new file.)
  std::error_code status_error;
  const auto existing = std::filesystem::status(target_, status_error);
  if (!status_error && std::filesystem::is_regular_file(existing)) {
    std::error_code ignored;
    std::filesystem::permissions(temporary_, existing.permissions(), ignored);
  }
#endif

  const std::error_code rename_error =
      active_fault && active_fault->stage == ScopedWriteFault::Stage::rename
          ? fault_error(*active_fault)
          : replace_file(temporary_, target_);
  if (rename_error) {
    discard();
    return error_ = os_error_text(rename_error);
  }
  committed_ = true;
  return std::nullopt;
}

std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                 std::string_view content) {
  return FileReplacement(target, content).commit();
}

namespace {
const std::string kNotUtf8 = "stream did not contain valid UTF-8";
}  // namespace

Expected<FileBytes> read_utf8_file_bytes(const std::filesystem::path& path) {
  std::error_code error;
  NativeFile file = NativeFile::open_for_reading(path, error);
  if (error) return fail(os_error_text(error));

  std::uint64_t expected = 0;
  if (std::error_code size_error = file.size(expected)) return fail(os_error_text(size_error));
  FileBytes bytes;
  // One byte more than the size asked for tells the end of the file without a second buffer.
  std::size_t capacity = static_cast<std::size_t>(expected) + 1;
  bytes.data_ = std::make_unique_for_overwrite<char[]>(capacity);
  prefer_huge_pages(bytes.data_.get(), capacity);
  // The text is checked piece by piece right after each read, while the piece is still in the
  // processor's cache, rather than in a second pass over the whole buffer.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::size_t checked = 0;
  for (;;) {
    if (bytes.size_ == capacity) {
      // The file grew since its size was asked: read on to its end.
      capacity *= 2;
      auto larger = std::make_unique_for_overwrite<char[]>(capacity);
      std::memcpy(larger.get(), bytes.data_.get(), bytes.size_);
      bytes.data_ = std::move(larger);
    }
    std::size_t got = 0;
    const std::size_t wanted = std::min(kPiece, capacity - bytes.size_);
    if (std::error_code read_error = file.read(bytes.data_.get() + bytes.size_, wanted, got)) {
      return fail(os_error_text(read_error));
    }
    if (got == 0) break;
    bytes.size_ += got;
    // A piece that ends in an ASCII byte ends between characters; otherwise the check waits
    // for the next piece, so no character is ever judged half-read.
    if (static_cast<unsigned char>(bytes.data_[bytes.size_ - 1]) < 0x80) {
      if (!is_valid_utf8(bytes.view().substr(checked))) return fail(kNotUtf8);
      checked = bytes.size_;
    }
  }
  if (!is_valid_utf8(bytes.view().substr(checked))) return fail(kNotUtf8);
  return bytes;
}

Expected<std::string> read_utf8_file(const std::filesystem::path& path) {
  Expected<FileBytes> bytes = read_utf8_file_bytes(path);
  if (!bytes) return fail(bytes.error());
  return std::string(bytes->view());
}

ScopedWriteFault::ScopedWriteFault(Stage stage, int errno_value, std::size_t bytes_before_failure) {
  active_fault = Fault{stage, errno_value, bytes_before_failure};
}

ScopedWriteFault::~ScopedWriteFault() { active_fault.reset(); }

}  // namespace kerfwise
