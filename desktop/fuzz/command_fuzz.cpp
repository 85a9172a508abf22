// The command table's invoke on arbitrary argument text for every command. The last bytes of
// the input choose the command and how many files the dialogs answer; the argument text comes
// first (a backslash and another character end it), then the picked files' contents.
//
// Every path an argument names is moved into the scratch folder first: the fuzzer must never
// write or delete anything outside it.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/commands/command_table.h"
#include "core/text/path_text.h"
#include "fuzz_folder.h"
#include "fuzz_platform.h"

namespace {

constexpr std::array<std::string_view, 13> kCommandNames = {
    "save_output_file",          "pick_output_folder",        "open_containing_folder",
    "pick_production_list_file", "pick_and_store_part_files", "delete_library_part_file",
    "preview_library_part",      "build_part_library_job",    "save_job_snapshot",
    "read_job_snapshot",         "no_such_command",           "lay_out_sheets",
    "set_aside_output_files"};

constexpr std::array<std::string_view, 3> kPathKeys = {"baseFolder", "path", "outputFolder"};

// The argument text with its path members moved into the scratch folder and any time limit
// held short; unchanged when it is no JSON object or names neither.
std::string confine_paths(const std::string& args_text) {
  nlohmann::json args = nlohmann::json::parse(args_text, nullptr, false);
  if (!args.is_object()) return args_text;
  bool changed = false;
  if (args.contains("timeLimitMs") || args.contains("pieces")) {
    args["timeLimitMs"] = 20;
    changed = true;
  }
  for (const std::string_view key : kPathKeys) {
    const auto member = args.find(key);
    if (member == args.end() || !member->is_string()) continue;
    *member = kerfwise::path_to_text(
        kerfwise::fuzz::inside_scratch(member->get_ref<const std::string&>()));
    changed = true;
  }
  return changed ? args.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : args_text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kerfwise::fuzz::clear_scratch_folder();
  // A relative base folder is taken from the working folder.
  static const bool moved = chdir(kerfwise::fuzz::scratch_folder().c_str()) == 0;
  if (!moved) std::abort();

  FuzzedDataProvider input(data, size);
  const std::string_view name =
      kCommandNames[input.ConsumeIntegralInRange<std::size_t>(0, kCommandNames.size() - 1)];
  const std::size_t pick_count = input.ConsumeIntegralInRange<std::size_t>(0, 3);
  const std::string args = confine_paths(input.ConsumeRandomLengthString());

  kerfwise::fuzz::FuzzPlatform platform;
  const std::filesystem::path picked = kerfwise::fuzz::scratch_folder() / "picked";
  std::filesystem::create_directories(picked);
  for (std::size_t i = 0; i < pick_count; ++i) {
    const std::filesystem::path file = picked / ("part " + std::to_string(i) + ".dxf");
    const std::string content = i + 1 == pick_count ? input.ConsumeRemainingBytesAsString()
                                                    : input.ConsumeRandomLengthString();
    // The same drawing as if stored before, so the Part Library commands find something.
    const std::filesystem::path library = platform.app_data_folder() / "part-library";
    std::filesystem::create_directories(library);
    std::ofstream(file, std::ios::binary) << content;
    std::ofstream(library / ("1700000000000-" + std::to_string(i) + "-part.dxf"), std::ios::binary)
        << content;
    platform.picks.push_back(file);
  }
  if (pick_count == 0 && input.ConsumeBool()) platform.picks.push_back(picked / "gone.csv");

  const kerfwise::CommandAnswer answer = kerfwise::invoke_command(name, args, platform);
  // A call that does not succeed always says why.
  if (answer.kind != kerfwise::CommandAnswer::Kind::ok && answer.error.empty()) std::abort();
  return 0;
}
