// An open file as the operating system holds it, in binary: bytes go to and from the disk
// unchanged (no line-end translation on Windows), and failures carry the system's own error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace kerfwise {

class NativeFile {
 public:
  // A new file for writing; fails when anything is already at `path`.
  static NativeFile create_new(const std::filesystem::path& path, std::error_code& error);
  // An existing file for reading; others may read, write or delete it meanwhile.
  static NativeFile open_for_reading(const std::filesystem::path& path, std::error_code& error);

  NativeFile() = default;
  NativeFile(NativeFile&& other) noexcept;
  NativeFile& operator=(NativeFile&& other) noexcept;
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;
  ~NativeFile();

  bool is_open() const;
  // Writes every byte, resuming short and interrupted writes.
  std::error_code write_all(std::string_view bytes);
  // Reads up to `size` bytes; `got` 0 means the end of the file.
  std::error_code read(char* buffer, std::size_t size, std::size_t& got);
  // The file's size as the system reports it now.
  std::error_code size(std::uint64_t& bytes) const;
  // Asks the system to start writing the written bytes to the disk, without waiting; where the
  // system has no such request, nothing happens (flush_to_disk does it all).
  void start_flush_to_disk();
  // Waits until the written bytes are on the disk.
  std::error_code flush_to_disk();
  std::error_code close();

  // True when `error` says that something is already at the path given to create_new.
  static bool already_exists(std::error_code error);

 private:
#if defined(_WIN32)
  using Handle = void*;
#else
  using Handle = int;
#endif
  static const Handle kNone;
  explicit NativeFile(Handle handle) : handle_(handle) {}
  Handle handle_ = kNone;
};

}  // namespace kerfwise
