// The test host's events: one compact JSON line each on standard output, read by the tests.
#pragma once

#include <nlohmann/json.hpp>

namespace kerfwise::host {

void report_test_event(const nlohmann::json& event);

}  // namespace kerfwise::host
