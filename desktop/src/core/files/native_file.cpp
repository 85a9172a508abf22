/*
 * Wraps one system file handle, with one implementation for Windows and another for other systems.
 * The two factory functions open the handle, reads and writes go through it, and close or the
 * destructor gives it back. kNone marks an object without a file, and moving or closing leaves
 * that mark behind, so a handle has one owner and is released once. A writer that needs to know
 * its bytes arrived calls write_all, flush_to_disk and close in that order and checks each result.
 */
#include "core/files/native_file.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/files/file_system.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kerfwise {

#if defined(_WIN32)

// The same value CreateFileW returns on failure, so wrapping a failed open gives an object that
// counts as not open.
const NativeFile::Handle NativeFile::kNone = INVALID_HANDLE_VALUE;

NativeFile NativeFile::create_new(const std::filesystem::path& path, std::error_code& error) {
  error = nul_name_error(path);
  if (error) return NativeFile();
  // Share mode 0 keeps others from opening the file while this handle lives, so it must be closed
  // before the file is renamed or deleted. CREATE_NEW makes an existing name an error, which
  // already_exists recognises.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) error = last_os_error();
  return NativeFile(handle);
}

NativeFile NativeFile::open_for_reading(const std::filesystem::path& path, std::error_code& error) {
  error = nul_name_error(path);
  if (error) return NativeFile();
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) error = last_os_error();
  return NativeFile(handle);
}

std::error_code NativeFile::write_all(std::string_view bytes) {
  // WriteFile takes at most 4 GiB at once.
  constexpr std::size_t kChunk = 1 << 30;
  while (!bytes.empty()) {
    DWORD done = 0;
    // Capped at 1 GiB so the length fits a DWORD: 2.5 GiB goes out as 1, 1 and 0.5 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min(kChunk, bytes.size()));
    if (!WriteFile(handle_, bytes.data(), chunk, &done, nullptr)) return last_os_error();
    bytes.remove_prefix(done);
  }
  return {};
}

std::error_code NativeFile::read(char* buffer, std::size_t size, std::size_t& got) {
  DWORD done = 0;
  // A larger request is cut to 1 GiB, so a short read does not mean the end of the file; callers
  // read on until `got` is 0.
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
  got = 0;
  if (!ReadFile(handle_, buffer, chunk, &done, nullptr)) return last_os_error();
  got = done;
  return {};
}

std::error_code NativeFile::size(std::uint64_t& bytes) const {
  LARGE_INTEGER value;
  bytes = 0;
  if (!GetFileSizeEx(handle_, &value)) return last_os_error();
  bytes = static_cast<std::uint64_t>(value.QuadPart);
  return {};
}

void NativeFile::start_flush_to_disk() {}

std::error_code NativeFile::flush_to_disk() {
  if (FlushFileBuffers(handle_)) return {};
  return last_os_error();
}

std::error_code NativeFile::close() {
  // The handle is given up before closing, so a second close, or the destructor after one, finds
  // kNone and reports success.
  HANDLE handle = std::exchange(handle_, kNone);
  if (handle == kNone || CloseHandle(handle)) return {};
  return last_os_error();
}

bool NativeFile::already_exists(std::error_code error) {
  return error.value() == ERROR_FILE_EXISTS || error.value() == ERROR_ALREADY_EXISTS;
}

#else

const NativeFile::Handle NativeFile::kNone = -1;

NativeFile NativeFile::create_new(const std::filesystem::path& path, std::error_code& error) {
  error = nul_name_error(path);
  if (error) return NativeFile();
  // O_EXCL makes the call fail if the name exists, even as a dangling symbolic link. The process's
  // umask narrows mode 0666, and O_CLOEXEC keeps the descriptor out of programs started later.
  const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (handle < 0) error = last_os_error();
  return NativeFile(handle);
}

NativeFile NativeFile::open_for_reading(const std::filesystem::path& path, std::error_code& error) {
  error = nul_name_error(path);
  if (error) return NativeFile();
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) error = last_os_error();
  return NativeFile(handle);
}

std::error_code NativeFile::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(handle_, bytes.data(), bytes.size());
    if (done < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return last_os_error();
    }
    // write may take fewer bytes than offered: if 4096 of 10000 are accepted, the next round
    // offers the remaining 5904.
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return {};
}

std::error_code NativeFile::read(char* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  // Repeats only after an interruption; a short read is returned as it is.
  for (;;) {
    const ssize_t done = ::read(handle_, buffer, size);
    if (done >= 0) {
      got = static_cast<std::size_t>(done);
      return {};
    }
    if (errno != EINTR) return last_os_error();
  }
}

std::error_code NativeFile::size(std::uint64_t& bytes) const {
  struct stat status;
  bytes = 0;
  if (::fstat(handle_, &status) != 0) return last_os_error();
  bytes = static_cast<std::uint64_t>(status.st_size);
  return {};
}

// Offset 0 with length 0 covers the file through its end. This call does not write the file's
// metadata, so it cannot stand in for fsync.
void NativeFile::start_flush_to_disk() {
#if defined(__linux__)
  // Errors surface in flush_to_disk, which waits for the same bytes.
  ::sync_file_range(handle_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

std::error_code NativeFile::flush_to_disk() {
  if (::fsync(handle_) == 0) return {};
  return last_os_error();
}

std::error_code NativeFile::close() {
  const int handle = std::exchange(handle_, kNone);
  // A close interrupted by a signal has still released the descriptor.
  if (handle == kNone || ::close(handle) == 0 || errno == EINTR) return {};
  return last_os_error();
}

bool NativeFile::already_exists(std::error_code error) { return error == std::errc::file_exists; }

#endif

NativeFile::NativeFile(NativeFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNone)) {}

// The file held so far is closed first, and an error from that is dropped. Without the self-check,
// moving an object onto itself would close its own file and leave it empty.
NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

// A close error is lost here, so code that must know about it calls close itself, as
// FileReplacement::commit does.
NativeFile::~NativeFile() { close(); }

bool NativeFile::is_open() const { return handle_ != kNone; }

}  // namespace kerfwise
