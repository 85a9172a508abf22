#include "core/files/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>

#include "core/files/os_error.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kerfwise {

namespace {

struct Fault {
  ScopedWriteFault::Stage stage;
  int errno_value;
  std::size_t bytes_before_failure;
};
std::optional<Fault> active_fault;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::FILE* open_file(const std::filesystem::path& path, const char* mode) {
#if defined(_WIN32)
  std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wide_mode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

int flush_to_disk(std::FILE* file) {
#if defined(_WIN32)
  return _commit(_fileno(file));
#else
  return fsync(fileno(file));
#endif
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
File create_temporary(const std::filesystem::path& target, std::filesystem::path& temporary,
                      int& error) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = target.parent_path() / temporary_name();
    errno = 0;
    if (std::FILE* file = open_file(temporary, "wbx")) return File(file);
    error = errno;
    if (error != EEXIST) return nullptr;
  }
  return nullptr;
}

// Writes every byte; fwrite itself resumes interrupted writes.
int write_all(std::FILE* file, std::string_view content) {
  constexpr std::size_t kChunk = 1 << 20;
  std::size_t written = 0;
  while (written < content.size()) {
    std::size_t chunk = std::min(kChunk, content.size() - written);
    if (active_fault && active_fault->stage == ScopedWriteFault::Stage::write) {
      if (written >= active_fault->bytes_before_failure) return active_fault->errno_value;
      chunk = std::min(chunk, active_fault->bytes_before_failure - written);
    }
    errno = 0;
    const std::size_t done = std::fwrite(content.data() + written, 1, chunk, file);
    written += done;
    if (done < chunk) return errno ? errno : EIO;
  }
  if (active_fault && active_fault->stage == ScopedWriteFault::Stage::write) {
    return active_fault->errno_value;
  }
  errno = 0;
  if (std::fflush(file) != 0) return errno ? errno : EIO;
  errno = 0;
  if (flush_to_disk(file) != 0) return errno ? errno : EIO;
  return 0;
}

}  // namespace

std::optional<std::string> write_file_atomically(const std::filesystem::path& target,
                                                 std::string_view content) {
  std::filesystem::path temporary;
  int error = 0;
  File file = create_temporary(target, temporary, error);
  if (!file) return errno_text(error ? error : EIO);

  auto discard = [&temporary] {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  };

  if (int write_error = write_all(file.get(), content)) {
    file.reset();
    discard();
    return errno_text(write_error);
  }
  errno = 0;
  if (std::fclose(file.release()) != 0) {
    const int close_error = errno ? errno : EIO;
    discard();
    return errno_text(close_error);
  }

  // A replaced file keeps its permissions.
  std::error_code status_error;
  const auto existing = std::filesystem::status(target, status_error);
  if (!status_error && std::filesystem::is_regular_file(existing)) {
    std::error_code ignored;
    std::filesystem::permissions(temporary, existing.permissions(), ignored);
  }

  std::error_code rename_error;
  if (active_fault && active_fault->stage == ScopedWriteFault::Stage::rename) {
    rename_error = std::error_code(active_fault->errno_value, std::generic_category());
  } else {
    std::filesystem::rename(temporary, target, rename_error);
  }
  if (rename_error) {
    discard();
    return os_error_text(rename_error);
  }
  return std::nullopt;
}

Expected<std::string> read_utf8_file(const std::filesystem::path& path) {
  errno = 0;
  File file(open_file(path, "rb"));
  if (!file) return fail(errno_text(errno ? errno : EIO));

  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.append(buffer, got);
    if (got < sizeof buffer) {
      if (std::ferror(file.get())) return fail(errno_text(errno ? errno : EIO));
      break;
    }
  }
  if (!is_valid_utf8(bytes)) return fail("stream did not contain valid UTF-8");
  return bytes;
}

ScopedWriteFault::ScopedWriteFault(Stage stage, int errno_value, std::size_t bytes_before_failure) {
  active_fault = Fault{stage, errno_value, bytes_before_failure};
}

ScopedWriteFault::~ScopedWriteFault() { active_fault.reset(); }

}  // namespace kerfwise
