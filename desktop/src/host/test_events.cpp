#include "test_events.h"

#include <cstdio>

namespace kerfwise::host {

void report_test_event(const nlohmann::json& event) {
  std::printf("%s\n", event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
  // Flushed at once: the test waits for each line while the program keeps running.
  std::fflush(stdout);
}

}  // namespace kerfwise::host
