// Where a running loopback host leaves its address (with its key) for a later start of the same
// user: in a folder of the per-user data folder that only the user may enter.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kerfwise::browser_host {

std::filesystem::path instance_file_path(const std::filesystem::path& data_folder);

// Answers an error text, or nullopt once the address is on disk.
std::optional<std::string> write_instance_address(const std::filesystem::path& data_folder,
                                                  const std::string& address);
std::optional<std::string> read_instance_address(const std::filesystem::path& data_folder);
// Removes the file if it still holds `address` (a later host may have replaced it).
void remove_instance_address(const std::filesystem::path& data_folder, const std::string& address);

}  // namespace kerfwise::browser_host
