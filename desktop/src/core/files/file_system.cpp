#include "core/files/file_system.h"

#include <cerrno>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kerfwise {

namespace fs = std::filesystem;

std::error_code nul_name_error(const fs::path& path) {
  if (path.native().find(fs::path::value_type{}) == fs::path::string_type::npos) return {};
#if defined(_WIN32)
  return std::error_code(ERROR_INVALID_NAME, std::system_category());
#else
  return std::error_code(EINVAL, std::generic_category());
#endif
}

#if defined(_WIN32)

std::error_code last_os_error() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

namespace {

bool is_folder(const fs::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::error_code create_folders(const fs::path& folder) {
  if (std::error_code error = nul_name_error(folder)) return error;
  if (folder.empty() || is_folder(folder)) return {};
  // A root ("C:\", "\\server\share\") is never created, only found.
  const fs::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) {
    if (std::error_code error = create_folders(parent)) return error;
  }
  if (CreateDirectoryW(folder.c_str(), nullptr)) return {};
  const std::error_code error = last_os_error();
  // Another program may have made it meanwhile; a file of that name is still an error.
  if (error.value() == ERROR_ALREADY_EXISTS && is_folder(folder)) return {};
  return error;
}

PathInfo path_info(const fs::path& path, std::error_code& error) {
  error = nul_name_error(path);
  if (error) return {};
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
    error = std::error_code(static_cast<int>(code), std::system_category());
    return {};
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {PathInfo::Kind::folder, 0};
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return {PathInfo::Kind::other, 0};
  const std::uintmax_t size =
      (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return {PathInfo::Kind::file, size};
}

std::error_code remove_file(const fs::path& path) {
  if (std::error_code error = nul_name_error(path)) return error;
  if (DeleteFileW(path.c_str())) return {};
  return last_os_error();
}

std::error_code replace_file(const fs::path& from, const fs::path& to) {
  if (std::error_code error = nul_name_error(from)) return error;
  if (std::error_code error = nul_name_error(to)) return error;
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  return last_os_error();
}

std::error_code move_file(const fs::path& from, const fs::path& to) {
  if (std::error_code error = nul_name_error(from)) return error;
  if (std::error_code error = nul_name_error(to)) return error;
  // Without MOVEFILE_REPLACE_EXISTING the system refuses a target that exists.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
  return last_os_error();
}

#else

std::error_code last_os_error() { return std::error_code(errno, std::generic_category()); }

std::error_code create_folders(const fs::path& folder) {
  if (std::error_code error = nul_name_error(folder)) return error;
  std::error_code error;
  fs::create_directories(folder, error);
  return error;
}

PathInfo path_info(const fs::path& path, std::error_code& error) {
  error = nul_name_error(path);
  if (error) return {};
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    error = last_os_error();
    return {};
  }
  if (S_ISDIR(info.st_mode)) return {PathInfo::Kind::folder, 0};
  if (!S_ISREG(info.st_mode)) return {PathInfo::Kind::other, 0};
  return {PathInfo::Kind::file, static_cast<std::uintmax_t>(info.st_size)};
}

std::error_code remove_file(const fs::path& path) {
  if (std::error_code error = nul_name_error(path)) return error;
  if (::unlink(path.c_str()) == 0) return {};
  return last_os_error();
}

std::error_code replace_file(const fs::path& from, const fs::path& to) {
  if (std::error_code error = nul_name_error(from)) return error;
  if (std::error_code error = nul_name_error(to)) return error;
  std::error_code error;
  fs::rename(from, to, error);
  return error;
}

std::error_code move_file(const fs::path& from, const fs::path& to) {
  if (std::error_code error = nul_name_error(from)) return error;
  if (std::error_code error = nul_name_error(to)) return error;
  // rename() would replace the target; a hard link cannot, and is as quick. File systems
  // without hard links (FAT, some shares) fall back to a check before the rename.
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) == 0) return {};
    const std::error_code error = last_os_error();
    ::unlink(to.c_str());
    return error;
  }
  const int link_error = errno;
  if (link_error != EPERM && link_error != ENOTSUP && link_error != EOPNOTSUPP) {
    return std::error_code(link_error, std::generic_category());
  }
  struct stat info;
  if (::lstat(to.c_str(), &info) == 0) return std::error_code(EEXIST, std::generic_category());
  std::error_code error;
  fs::rename(from, to, error);
  return error;
}

#endif

}  // namespace kerfwise
