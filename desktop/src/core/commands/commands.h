// The named commands, one unit each: each reads its arguments, calls the engine and turns the
// typed answer into the bridge's JSON. Only these units know the JSON keys. The table that
// names them is in command_table.cpp.
#pragma once

#include "core/commands/command_answer.h"
#include "core/commands/command_args.h"
#include "core/platform.h"
#include "core/sheet_layout/sheet_request.h"

namespace kerfwise {

using CommandBody = CommandAnswer (*)(CommandArgs& args, Platform& platform);

// Output file services.
CommandAnswer save_output_file_command(CommandArgs& args, Platform& platform);
CommandAnswer pick_output_folder_command(CommandArgs& args, Platform& platform);
CommandAnswer open_containing_folder_command(CommandArgs& args, Platform& platform);
CommandAnswer pick_production_list_file_command(CommandArgs& args, Platform& platform);
// A spreadsheet file's bytes for the page's reader.
CommandAnswer pick_spreadsheet_file_command(CommandArgs& args, Platform& platform);
CommandAnswer set_aside_output_files_command(CommandArgs& args, Platform& platform);

// A job file read again by its path.
CommandAnswer read_job_file_command(CommandArgs& args, Platform& platform);

// The durable copy of the page's job document.
CommandAnswer save_job_snapshot_command(CommandArgs& args, Platform& platform);
CommandAnswer read_job_snapshot_command(CommandArgs& args, Platform& platform);

// Part Library store.
CommandAnswer pick_and_store_part_files_command(CommandArgs& args, Platform& platform);
CommandAnswer delete_library_part_file_command(CommandArgs& args, Platform& platform);
CommandAnswer preview_library_part_command(CommandArgs& args, Platform& platform);

// Part Library job builder.
CommandAnswer build_part_library_job_command(CommandArgs& args, Platform& platform);

// The offcut inventory. Requests hold at most a few MiB of offcuts.
CommandAnswer list_offcuts_command(CommandArgs& args, Platform& platform);
CommandAnswer add_offcuts_command(CommandArgs& args, Platform& platform);
CommandAnswer edit_offcut_command(CommandArgs& args, Platform& platform);
CommandAnswer remove_offcuts_command(CommandArgs& args, Platform& platform);
CommandAnswer mark_job_cut_command(CommandArgs& args, Platform& platform);
CommandAnswer undo_mark_job_cut_command(CommandArgs& args, Platform& platform);
inline constexpr ArgLimits kOffcutArgLimits = {16 * 1024 * 1024, 100000, 1500000};

// Sheet layouts.
CommandAnswer lay_out_sheets_command(CommandArgs& args, Platform& platform);
// A request's text is bounded before it is parsed whole: 64 MiB holds the most pieces with ids
// of over a kilobyte each, and no array may hold more items than a request may hold pieces (a
// piece takes six values, a sheet four).
inline constexpr ArgLimits kLayOutSheetsArgLimits = {64 * 1024 * 1024, kMaxSheetPieces,
                                                     16 * kMaxSheetPieces};

}  // namespace kerfwise
