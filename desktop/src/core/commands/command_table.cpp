#include "core/commands/command_table.h"

#include <exception>
#include <string>

#include "core/commands/commands.h"

namespace kerfwise {

namespace {

struct Command {
  std::string_view name;
  CommandBody body;
  ArgLimits limits = {};
};

// Every command the bridge serves; names are matched exactly, letter case included.
constexpr Command kCommands[] = {
    {"save_output_file", save_output_file_command},
    {"pick_output_folder", pick_output_folder_command},
    {"open_containing_folder", open_containing_folder_command},
    {"pick_production_list_file", pick_production_list_file_command},
    {"pick_spreadsheet_file", pick_spreadsheet_file_command},
    {"pick_and_store_part_files", pick_and_store_part_files_command},
    {"delete_library_part_file", delete_library_part_file_command},
    {"preview_library_part", preview_library_part_command},
    {"build_part_library_job", build_part_library_job_command},
    {"read_job_file", read_job_file_command},
    {"save_job_snapshot", save_job_snapshot_command},
    {"read_job_snapshot", read_job_snapshot_command},
    {"lay_out_sheets", lay_out_sheets_command, kLayOutSheetsArgLimits},
    {"set_aside_output_files", set_aside_output_files_command},
    {"list_offcuts", list_offcuts_command},
    {"add_offcuts", add_offcuts_command, kOffcutArgLimits},
    {"edit_offcut", edit_offcut_command},
    {"remove_offcuts", remove_offcuts_command, kOffcutArgLimits},
    {"mark_job_cut", mark_job_cut_command, kOffcutArgLimits},
    {"undo_mark_job_cut", undo_mark_job_cut_command},
};

const Command* find_command(std::string_view name) {
  for (const Command& candidate : kCommands) {
    if (candidate.name == name) return &candidate;
  }
  return nullptr;
}

}  // namespace

ArgLimits command_arg_limits(std::string_view name) {
  const Command* command = find_command(name);
  return command ? command->limits : ArgLimits{};
}

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const Command& command : kCommands) names.push_back(command.name);
  return names;
}

CommandAnswer invoke_command(std::string_view name, std::string_view args_json,
                             Platform& platform) {
  const Command* command = find_command(name);
  if (!command) return answer_refusal("unknown command `" + std::string(name) + "`");

  auto args = CommandArgs::parse(name, args_json, command->limits);
  if (!args) return answer_refusal(args.error());
  try {
    return command->body(*args, platform);
  } catch (const std::exception& error) {
    // Nothing may escape across the bridge; an unexpected failure is still one error text.
    return answer_failure(error.what());
  }
}

}  // namespace kerfwise
