// Paths cross between Qt (QString) and the engine (std::filesystem::path) without losing
// characters on either platform.
#pragma once

#include <QString>
#include <filesystem>

namespace kerfwise::host {

std::filesystem::path to_path(const QString& text);
QString to_qstring(const std::filesystem::path& path);

}  // namespace kerfwise::host
