#include "core/commands/command_answer.h"

#include <utility>

namespace kerfwise {

CommandAnswer answer_result(nlohmann::ordered_json result) {
  CommandAnswer answer;
  answer.kind = CommandAnswer::Kind::ok;
  answer.result = std::move(result);
  return answer;
}

CommandAnswer answer_failure(std::string error) {
  CommandAnswer answer;
  answer.kind = CommandAnswer::Kind::failed;
  answer.error = std::move(error);
  return answer;
}

CommandAnswer answer_refusal(std::string reason) {
  CommandAnswer answer;
  answer.kind = CommandAnswer::Kind::refused;
  answer.error = std::move(reason);
  return answer;
}

}  // namespace kerfwise
