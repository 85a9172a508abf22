#include "window_place.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/files/file_io.h"

namespace kerfwise::host {
namespace {

constexpr char kFileName[] = "window.json";

qint64 overlap(const QRect& a, const QRect& b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// `start` moved as little as needed so that `length` from it lies between `low` and `high`
// (exclusive); the start wins when the length does not fit.
int clamp_start(int start, int length, int low, int high) {
  return std::max(low, std::min(start, high - length));
}

}  // namespace

std::filesystem::path window_place_path(const std::filesystem::path& app_data_folder) {
  return app_data_folder / kFileName;
}

std::optional<WindowPlace> read_window_place(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const Expected<std::string> text = read_utf8_file(file);
  if (!text) return std::nullopt;
  const nlohmann::json record = nlohmann::json::parse(*text, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  for (const char* key : {"x", "y", "width", "height"}) {
    if (!record.contains(key) || !record[key].is_number_integer()) return std::nullopt;
  }
  const auto whole = [&record](const char* key) { return record[key].get<int>(); };
  const QSize size(whole("width"), whole("height"));
  if (size.width() <= 0 || size.height() <= 0) return std::nullopt;
  const auto maximized = record.find("maximized");
  return WindowPlace{
      QPoint(whole("x"), whole("y")), size,
      maximized != record.end() && maximized->is_boolean() && maximized->get<bool>()};
}

std::optional<std::string> write_window_place(const std::filesystem::path& file,
                                              const WindowPlace& place) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  const nlohmann::ordered_json record = {{"x", place.position.x()},
                                         {"y", place.position.y()},
                                         {"width", place.size.width()},
                                         {"height", place.size.height()},
                                         {"maximized", place.maximized}};
  return write_file_atomically(file, record.dump(2) + "\n");
}

WindowPlace fit_to_screens(WindowPlace place, const QList<QRect>& screens, QSize minimum) {
  if (screens.isEmpty()) {
    place.size = place.size.expandedTo(minimum);
    return place;
  }
  const QRect wanted(place.position, place.size);
  const QRect screen =
      *std::max_element(screens.begin(), screens.end(), [&wanted](const QRect& a, const QRect& b) {
        return overlap(a, wanted) < overlap(b, wanted);
      });
  place.size = place.size.boundedTo(screen.size()).expandedTo(minimum);
  place.position = QPoint(
      clamp_start(place.position.x(), place.size.width(), screen.left(), screen.right() + 1),
      clamp_start(place.position.y(), place.size.height(), screen.top(), screen.bottom() + 1));
  return place;
}

}  // namespace kerfwise::host
