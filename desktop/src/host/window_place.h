// Where the window was when it last closed, kept in the per-user data folder, and where it
// opens at the next start: on a screen that is there now, never below its minimum size.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <filesystem>
#include <optional>
#include <string>

namespace kerfwise::host {

struct WindowPlace {
  QPoint position;  // the frame's top left corner, as QWidget::pos() gives it
  QSize size;       // the inner size, as QWidget::size() gives it
  bool maximized = false;
};

std::filesystem::path window_place_path(const std::filesystem::path& app_data_folder);

// nullopt when there is no such file or it holds no place (a hand-edited or broken file is
// ignored: the window then opens as on a first start).
std::optional<WindowPlace> read_window_place(const std::filesystem::path& file);

// Replaces the file whole; answers the error text on failure.
std::optional<std::string> write_window_place(const std::filesystem::path& file,
                                              const WindowPlace& place);

// `place` on the screen whose available area it overlaps most (the first of `screens`, the
// primary one, when it overlaps none): as large as it was but no larger than that area, never
// smaller than `minimum`, and moved so that as much of it as fits lies inside the area.
WindowPlace fit_to_screens(WindowPlace place, const QList<QRect>& screens, QSize minimum);

}  // namespace kerfwise::host
