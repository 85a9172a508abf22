#include "core/commands/commands.h"
#include "core/files/set_aside_output_files.h"
#include "core/text/path_text.h"

namespace kerfwise {

CommandAnswer set_aside_output_files_command(CommandArgs& args, Platform&) {
  const std::string base_folder = args.string("baseFolder");
  const std::string customer = args.string("customer");
  const std::string job = args.string("job");
  std::vector<OutputFileName> files;
  for (ArgReader& file : args.objects("files")) {
    std::string category = file.string("category");
    std::string file_name = file.string("fileName");
    files.push_back({std::move(category), std::move(file_name)});
  }
  const std::string build = args.string("build");
  if (args.refusal()) return answer_refusal(*args.refusal());

  const OutputPlace place{path_from_text(base_folder), customer, job};
  const SetAsideResult result = set_aside_output_files(place, files, build);
  nlohmann::ordered_json moved = nlohmann::ordered_json::array();
  for (const SetAsideFile& file : result.moved) {
    moved.push_back({{"fileName", file.file_name}, {"path", path_to_text(file.path)}});
  }
  nlohmann::ordered_json failed = nlohmann::ordered_json::array();
  for (const SetAsideFailure& file : result.failed) {
    failed.push_back({{"fileName", file.file_name}, {"error", file.error}});
  }
  nlohmann::ordered_json answer;
  answer["setAside"] = std::move(moved);
  answer["failed"] = std::move(failed);
  return answer_result(std::move(answer));
}

}  // namespace kerfwise
