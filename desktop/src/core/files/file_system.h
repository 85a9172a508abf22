// The few file-system operations the engine needs, with failures carried as the operating
// system's own error: GetLastError codes on Windows, errno values elsewhere. The standard
// library reports C-runtime numbers for some of these on Windows, whose texts are not the
// system's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace kerfwise {

// The error of the system call that just failed.
std::error_code last_os_error();

// The error the system gives a name it cannot hold, when `path` has a NUL inside; none
// otherwise. System calls end a name at its first NUL, so such a path would reach another
// file: every operation below refuses it with this error.
std::error_code nul_name_error(const std::filesystem::path& path);

// Creates `folder` and every missing folder above it; existing folders are fine.
std::error_code create_folders(const std::filesystem::path& folder);

struct PathInfo {
  enum class Kind { missing, file, folder, other };
  Kind kind = Kind::missing;
  std::uintmax_t size = 0;  // files only
};

// What the file system reports about `path`. A path that
// does not exist is `missing`, not an error.
PathInfo path_info(const std::filesystem::path& path, std::error_code& error);

// Deletes one file; a folder is refused with the system's error.
std::error_code remove_file(const std::filesystem::path& path);

// Moves `from` over `to`, replacing a file already there in one step.
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Moves `from` to `to` on the same volume; a file or folder already at `to` is the system's
// "file exists" error and both stay as they were.
std::error_code move_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kerfwise
