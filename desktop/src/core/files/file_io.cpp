#include "core/files/file_io.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>

#include "core/files/file_system.h"
#include "core/files/native_file.h"
#include "core/files/os_error.h"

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

std::error_code write_and_flush(NativeFile& file, std::string_view content) {
  if (active_fault && active_fault->stage == ScopedWriteFault::Stage::write) {
    const std::size_t before = std::min(active_fault->bytes_before_failure, content.size());
    if (std::error_code error = file.write_all(content.substr(0, before))) return error;
    return fault_error(*active_fault);
  }
  if (std::error_code error = file.write_all(content)) return error;
  return file.flush_to_disk();
}

}  // namespace

std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                 std::string_view content) {
  std::filesystem::path temporary;
  std::error_code error;
  NativeFile file = create_temporary(target, temporary, error);
  if (error) return os_error_text(error);

  auto discard = [&temporary] { remove_file(temporary); };

  if (std::error_code write_error = write_and_flush(file, content)) {
    file.close();
    discard();
    return os_error_text(write_error);
  }
  if (std::error_code close_error = file.close()) {
    discard();
    return os_error_text(close_error);
  }

#if !defined(_WIN32)
  // A replaced file keeps its permissions. (Windows gives the new file the folder's
  // inherited access rules, as it would any new file.)
  std::error_code status_error;
  const auto existing = std::filesystem::status(target, status_error);
  if (!status_error && std::filesystem::is_regular_file(existing)) {
    std::error_code ignored;
    std::filesystem::permissions(temporary, existing.permissions(), ignored);
  }
#endif

  const std::error_code rename_error =
      active_fault && active_fault->stage == ScopedWriteFault::Stage::rename
          ? fault_error(*active_fault)
          : replace_file(temporary, target);
  if (rename_error) {
    discard();
    return os_error_text(rename_error);
  }
  return std::nullopt;
}

Expected<std::string> read_utf8_file(const std::filesystem::path& path) {
  std::error_code error;
  NativeFile file = NativeFile::open_for_reading(path, error);
  if (error) return fail(os_error_text(error));

  // One buffer of the file's size, filled in place: no growing, no second copy of the text.
  std::uint64_t expected = 0;
  if (std::error_code size_error = file.size(expected)) return fail(os_error_text(size_error));
  std::string bytes(static_cast<std::size_t>(expected), '\0');
  std::size_t filled = 0;
  char spill[1 << 12];
  for (;;) {
    // Past the size asked for, a small buffer tells the end of the file from a file that grew
    // meanwhile (and is then read on to its end).
    const bool within = filled < bytes.size();
    char* const into = within ? bytes.data() + filled : spill;
    std::size_t got = 0;
    if (std::error_code read_error =
            file.read(into, within ? bytes.size() - filled : sizeof spill, got)) {
      return fail(os_error_text(read_error));
    }
    if (got == 0) break;
    if (!within) bytes.append(spill, got);
    filled += got;
  }
  bytes.resize(filled);
  if (!is_valid_utf8(bytes)) return fail("stream did not contain valid UTF-8");
  return bytes;
}

ScopedWriteFault::ScopedWriteFault(Stage stage, int errno_value, std::size_t bytes_before_failure) {
  active_fault = Fault{stage, errno_value, bytes_before_failure};
}

ScopedWriteFault::~ScopedWriteFault() { active_fault.reset(); }

}  // namespace kerfwise
