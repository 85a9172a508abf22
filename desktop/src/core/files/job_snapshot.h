// The durable copy of the page's job document in the per-user data folder. The web view writes
// its local storage lazily, so an edit made just before the program is killed can be lost
// there; this copy is written whole and flushed to disk on each (throttled) change. The engine
// keeps the text as the page hands it and never reads inside it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/expected.h"
#include "core/platform.h"

namespace kerfwise {

std::filesystem::path job_snapshot_path(Platform& platform);

// Replaces the copy atomically (a failed write leaves the previous copy whole). Answers the
// error text on failure, nothing on success.
std::optional<std::string> write_job_snapshot(Platform& platform, std::string_view content);

// The copy's text, or nullopt when there is none yet.
Expected<std::optional<std::string>> read_job_snapshot(Platform& platform);

}  // namespace kerfwise
