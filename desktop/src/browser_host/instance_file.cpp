#include "instance_file.h"

#include <system_error>

#include "core/files/file_io.h"

namespace kerfwise::browser_host {

std::filesystem::path instance_file_path(const std::filesystem::path& data_folder) {
  return data_folder / "browser-host" / "address";
}

std::optional<std::string> write_instance_address(const std::filesystem::path& data_folder,
                                                  const std::string& address) {
  const std::filesystem::path folder = instance_file_path(data_folder).parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return error.message();
  // The key is in the address: the folder is the user's alone (on Windows the per-user data
  // folder already is).
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  if (error) return error.message();
  return write_file_atomically(instance_file_path(data_folder), address + "\n");
}

std::optional<std::string> read_instance_address(const std::filesystem::path& data_folder) {
  auto text = read_utf8_file(instance_file_path(data_folder));
  if (!text) return std::nullopt;
  std::string address = std::move(*text);
  while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) address.pop_back();
  if (address.empty()) return std::nullopt;
  return address;
}

void remove_instance_address(const std::filesystem::path& data_folder, const std::string& address) {
  if (read_instance_address(data_folder) != address) return;
  std::error_code ignored;
  std::filesystem::remove(instance_file_path(data_folder), ignored);
}

}  // namespace kerfwise::browser_host
