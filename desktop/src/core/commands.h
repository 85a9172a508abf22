// The bodies of the named commands, one unit each, and the answers they give. The table that
// names them is in command_table.cpp.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "core/command_args.h"
#include "core/command_table.h"
#include "platform.h"

namespace kerfwise {

using CommandBody = CommandAnswer (*)(const CommandArgs& args, Platform& platform);

CommandAnswer answer_result(nlohmann::ordered_json result);
CommandAnswer answer_failure(std::string error);   // the command ran and failed
CommandAnswer answer_refusal(std::string reason);  // the bridge refuses: nothing ran

// Output file services.
CommandAnswer save_output_file_command(const CommandArgs& args, Platform& platform);
CommandAnswer pick_output_folder_command(const CommandArgs& args, Platform& platform);
CommandAnswer open_containing_folder_command(const CommandArgs& args, Platform& platform);
CommandAnswer pick_production_list_file_command(const CommandArgs& args, Platform& platform);

// Part Library store.
CommandAnswer pick_and_store_part_files_command(const CommandArgs& args, Platform& platform);
CommandAnswer delete_library_part_file_command(const CommandArgs& args, Platform& platform);

// Part Library job builder.
CommandAnswer build_part_library_job_command(const CommandArgs& args, Platform& platform);

}  // namespace kerfwise
