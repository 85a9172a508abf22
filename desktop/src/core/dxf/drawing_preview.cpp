#include "core/dxf/drawing_preview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "core/dxf/entity_values.h"
#include "core/text/utf8.h"

namespace kerfwise {
namespace {

constexpr double kPi = std::numbers::pi;

using entity_values::all_numbers;
using entity_values::de_boor;
using entity_values::first_point;
using entity_values::int_or;
using entity_values::number_or;
using entity_values::Point;
using entity_values::Vertex;
using entity_values::vertex_list;

int flags_of(const DxfEntity& entity) { return int_or(entity, 70, 0); }

// Writes the picture with Y turned downwards and numbers rounded to the drawing's scale.
class PictureWriter {
 public:
  PictureWriter(DrawingPreview& out, double size) : out_(out) {
    // About four significant digits of the drawing's size: plenty for a thumbnail.
    const double magnitude = size > 0 ? std::floor(std::log10(size)) : 0;
    decimals_ = static_cast<int>(std::clamp(4.0 - magnitude, 0.0, 6.0));
  }

  bool full() const { return full_; }

  void move(Point p) { command('M', {p.x, -p.y}); }
  void line(Point p) { command('L', {p.x, -p.y}); }
  void close() {
    if (!full_) out_.path += 'Z';
  }

  // A circular arc to `to` of radius r; `counter_clockwise` as seen in the drawing (Y up).
  // With Y turned down a counter-clockwise arc runs in SVG's negative-angle direction.
  void arc(double r, bool large, bool counter_clockwise, Point to) {
    if (full_) return;
    std::string& path = out_.path;
    path += 'A';
    append(r);
    path += ' ';
    append(r);
    path += large ? " 0 1 " : " 0 0 ";
    path += counter_clockwise ? "0 " : "1 ";
    append(to.x);
    path += ' ';
    append(-to.y);
    check_size();
  }

  void polyline(std::span<const Point> points, bool closed) {
    if (points.size() < 2) return;
    move(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) line(points[i]);
    if (closed) close();
  }

  void box(double x, double top_y, double width, double height) {
    if (out_.boxes.size() >= kPreviewMarkLimit) {
      full_ = true;
      return;
    }
    out_.boxes.push_back({round(x), round(-top_y), round(width), round(height)});
  }

  void point(Point p) {
    if (out_.points.size() >= kPreviewMarkLimit) {
      full_ = true;
      return;
    }
    out_.points.push_back({round(p.x), round(-p.y)});
  }

 private:
  double round(double value) const {
    const double scale = std::pow(10.0, decimals_);
    const double rounded = std::round(value * scale) / scale;
    return rounded == 0 ? 0 : rounded;  // no "-0"
  }

  void append(double value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, round(value),
                                            std::chars_format::fixed, decimals_);
    std::string_view text(buffer,
                          error == std::errc() ? static_cast<std::size_t>(end - buffer) : 0);
    if (text.find('.') != std::string_view::npos) {
      while (text.ends_with('0')) text.remove_suffix(1);
      if (text.ends_with('.')) text.remove_suffix(1);
    }
    if (text == "-0") text = "0";
    out_.path.append(text.empty() ? std::string_view("0") : text);
  }

  void command(char letter, std::array<double, 2> xy) {
    if (full_) return;
    out_.path += letter;
    append(xy[0]);
    out_.path += ' ';
    append(xy[1]);
    check_size();
  }

  void check_size() {
    if (out_.path.size() > kPreviewPathLimit) full_ = true;
  }

  DrawingPreview& out_;
  int decimals_ = 4;
  bool full_ = false;
};

// One polyline segment from a to b; a bulge is the tangent of a quarter of the arc's angle,
// positive for a counter-clockwise arc.
void segment(PictureWriter& writer, Point a, Point b, double bulge) {
  const double chord = std::hypot(b.x - a.x, b.y - a.y);
  if (std::fabs(bulge) < 1e-9 || chord == 0) {
    writer.line(b);
    return;
  }
  const double angle = 4 * std::atan(std::fabs(bulge));
  const double radius = chord / (2 * std::sin(angle / 2));
  writer.arc(radius, angle > kPi, bulge > 0, b);
}

void draw_vertices(PictureWriter& writer, const std::vector<Vertex>& vertices, bool closed) {
  if (vertices.size() < 2) {
    if (vertices.size() == 1) writer.point(vertices[0].at);
    return;
  }
  writer.move(vertices[0].at);
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    segment(writer, vertices[i - 1].at, vertices[i].at, vertices[i - 1].bulge);
  }
  if (closed) {
    segment(writer, vertices.back().at, vertices.front().at, vertices.back().bulge);
    writer.close();
  }
}

Point on_circle(Point centre, double radius, double radians) {
  return {centre.x + radius * std::cos(radians), centre.y + radius * std::sin(radians)};
}

void draw_circle(PictureWriter& writer, Point centre, double radius) {
  writer.move(on_circle(centre, radius, 0));
  writer.arc(radius, false, true, on_circle(centre, radius, kPi));
  writer.arc(radius, false, true, on_circle(centre, radius, 0));
  writer.close();
}

void draw_arc(PictureWriter& writer, const DxfEntity& entity) {
  const std::optional<Point> centre = first_point(entity, 10);
  const double radius = std::fabs(number_or(entity, 40, 0));
  if (!centre || radius == 0) return;
  const double start = number_or(entity, 50, 0) * kPi / 180;
  double sweep = number_or(entity, 51, 360) * kPi / 180 - start;
  sweep = std::fmod(sweep, 2 * kPi);
  if (sweep <= 1e-12) sweep += 2 * kPi;
  if (sweep >= 2 * kPi - 1e-9) {
    draw_circle(writer, *centre, radius);
    return;
  }
  writer.move(on_circle(*centre, radius, start));
  writer.arc(radius, sweep > kPi, true, on_circle(*centre, radius, start + sweep));
}

// Ellipses become straight segments, 64 to a full turn.
void draw_ellipse(PictureWriter& writer, const DxfEntity& entity) {
  const std::optional<Point> centre = first_point(entity, 10);
  const std::optional<Point> major = first_point(entity, 11);
  if (!centre || !major) return;
  const double ratio = number_or(entity, 40, 1);
  const Point minor{-major->y * ratio, major->x * ratio};
  const double start = number_or(entity, 41, 0);
  double span = number_or(entity, 42, 2 * kPi) - start;
  // Two far-apart parameters differ by more than a double holds: draw the whole ellipse.
  if (!std::isfinite(span)) span = 2 * kPi;
  span = std::fmod(span, 2 * kPi);
  if (span <= 1e-12) span += 2 * kPi;
  const int steps = std::max(4, static_cast<int>(std::ceil(64 * span / (2 * kPi))));
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    const double t = start + span * i / steps;
    points.push_back({centre->x + major->x * std::cos(t) + minor.x * std::sin(t),
                      centre->y + major->y * std::cos(t) + minor.y * std::sin(t)});
  }
  writer.polyline(points, false);
}

std::vector<Point> points_of(const std::vector<Vertex>& vertices) {
  std::vector<Point> points;
  for (const Vertex& v : vertices) points.push_back(v.at);
  return points;
}

// Splines are sampled along their knots when the knot vector fits the control points; else the
// curve is drawn through its fit points, or as its control polygon.
void draw_spline(PictureWriter& writer, const DxfEntity& entity) {
  const int degree = int_or(entity, 71, 3);
  const std::vector<Point> control = points_of(vertex_list(entity, 10));
  const std::vector<double> knots = all_numbers(entity, 40);
  const std::vector<double> weights = all_numbers(entity, 41);
  const bool knots_fit = degree >= 1 && control.size() > static_cast<std::size_t>(degree) &&
                         knots.size() == control.size() + static_cast<std::size_t>(degree) + 1 &&
                         std::is_sorted(knots.begin(), knots.end());
  if (knots_fit) {
    const double first = knots[static_cast<std::size_t>(degree)];
    const double last = knots[control.size()];
    if (last > first) {
      const std::size_t steps = std::clamp<std::size_t>(control.size() * 8, 16, 400);
      std::vector<Point> points;
      for (std::size_t i = 0; i <= steps; ++i) {
        const double t = first + (last - first) * static_cast<double>(i) / steps;
        points.push_back(de_boor(degree, knots, control, weights, t));
      }
      writer.polyline(points, false);
      return;
    }
  }
  const std::vector<Point> fit = points_of(vertex_list(entity, 11));
  writer.polyline(fit.size() >= 2 ? fit : control, false);
}

std::size_t characters_of(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += decode_utf8_char(text, at).length;
  return count;
}

std::string_view first_text(const DxfEntity& entity, std::int32_t code) {
  for (const GroupPair& pair : entity.pairs) {
    if (pair.code == code) return pair.value;
  }
  return {};
}

// A text is drawn as the box its characters take at its height (rotation not shown).
void draw_text(PictureWriter& writer, const DxfEntity& entity) {
  const std::optional<Point> at = first_point(entity, 10);
  if (!at) return;
  const double height = std::fabs(number_or(entity, 40, 0));
  const std::size_t characters = characters_of(first_text(entity, 1));
  if (height == 0 || characters == 0) {
    writer.point(*at);
    return;
  }
  writer.box(at->x, at->y + height, height * 0.6 * static_cast<double>(characters), height);
}

// MTEXT: lines split at "\P"; the box hangs from its attachment point (71: 1 top left to 9
// bottom right).
void draw_mtext(PictureWriter& writer, const DxfEntity& entity) {
  const std::optional<Point> at = first_point(entity, 10);
  if (!at) return;
  const double height = std::fabs(number_or(entity, 40, 0));
  std::string text;
  for (const GroupPair& pair : entity.pairs) {
    if (pair.code == 3 || pair.code == 1) text.append(pair.value);
  }
  std::size_t lines = 1;
  std::size_t longest = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\\P", start);
    longest =
        std::max(longest, characters_of(std::string_view(text).substr(
                              start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    ++lines;
    start = end + 2;
  }
  if (height == 0 || longest == 0) {
    writer.point(*at);
    return;
  }
  const double reference_width = std::fabs(number_or(entity, 41, 0));
  const double width =
      reference_width > 0 ? reference_width : height * 0.6 * static_cast<double>(longest);
  const double box_height = height * 1.4 * static_cast<double>(lines);
  const int attachment = std::clamp(int_or(entity, 71, 1), 1, 9);
  const double left = at->x - width * ((attachment - 1) % 3) / 2.0;
  const double top = at->y + box_height * ((attachment - 1) / 3) / 2.0;
  writer.box(left, top, width, box_height);
}

// SOLID and TRACE list their third and fourth corners crosswise.
void draw_four_points(PictureWriter& writer, const DxfEntity& entity, bool crosswise) {
  std::vector<Point> corners;
  for (std::int32_t code : {10, 11, 12, 13}) {
    if (const std::optional<Point> p = first_point(entity, code)) corners.push_back(*p);
  }
  if (crosswise && corners.size() == 4) std::swap(corners[2], corners[3]);
  writer.polyline(corners, corners.size() > 2);
}

// The VERTEX records after a POLYLINE up to its SEQEND, drawn as one polyline. Answers the index
// of the last entity taken.
std::size_t draw_polyline(PictureWriter& writer, std::span<const DxfEntity> entities,
                          std::size_t index) {
  const bool closed = (flags_of(entities[index]) & 1) != 0;
  std::vector<Vertex> vertices;
  std::size_t i = index + 1;
  for (; i < entities.size(); ++i) {
    const std::string type = normalize_entity_type(entities[i].raw_type());
    if (type != "VERTEX") break;
    const int flags = flags_of(entities[i]);
    // Spline frame points and the face records of a polyface mesh are not on the outline.
    if ((flags & 16) != 0 || ((flags & 128) != 0 && (flags & 64) == 0)) continue;
    const std::optional<Point> at = first_point(entities[i], 10);
    if (at) vertices.push_back({*at, number_or(entities[i], 42, 0)});
  }
  draw_vertices(writer, vertices, closed);
  if (i < entities.size() && normalize_entity_type(entities[i].raw_type()) == "SEQEND") return i;
  return i - 1;
}

}  // namespace

DrawingPreview preview_drawing(const DrawingAnalysis& analysis) {
  DrawingPreview preview;
  preview.min_x = analysis.min_x;
  preview.min_y = -analysis.max_y;
  preview.width = analysis.max_x - analysis.min_x;
  preview.height = analysis.max_y - analysis.min_y;
  PictureWriter writer(preview, std::max(preview.width, preview.height));
  std::set<std::string, std::less<>> not_drawn;

  const std::span<const DxfEntity> entities(analysis.drawing.entities);
  for (std::size_t i = 0; i < entities.size() && !writer.full(); ++i) {
    const DxfEntity& entity = entities[i];
    const std::string type = normalize_entity_type(entity.raw_type());
    if (type == "LINE") {
      const std::optional<Point> a = first_point(entity, 10);
      const std::optional<Point> b = first_point(entity, 11);
      if (a && b) {
        writer.move(*a);
        writer.line(*b);
      }
    } else if (type == "LWPOLYLINE") {
      draw_vertices(writer, vertex_list(entity, 10), (flags_of(entity) & 1) != 0);
    } else if (type == "POLYLINE") {
      i = draw_polyline(writer, entities, i);
    } else if (type == "CIRCLE") {
      const std::optional<Point> centre = first_point(entity, 10);
      const double radius = std::fabs(number_or(entity, 40, 0));
      if (centre && radius > 0) draw_circle(writer, *centre, radius);
    } else if (type == "ARC") {
      draw_arc(writer, entity);
    } else if (type == "ELLIPSE") {
      draw_ellipse(writer, entity);
    } else if (type == "SPLINE") {
      draw_spline(writer, entity);
    } else if (type == "LEADER") {
      writer.polyline(points_of(vertex_list(entity, 10)), false);
    } else if (type == "SOLID" || type == "TRACE") {
      draw_four_points(writer, entity, true);
    } else if (type == "3DFACE") {
      draw_four_points(writer, entity, false);
    } else if (type == "TEXT") {
      draw_text(writer, entity);
    } else if (type == "MTEXT") {
      draw_mtext(writer, entity);
    } else if (type == "POINT" || type == "XLINE" || type == "RAY") {
      // Infinite lines have no end to draw: their base point stands for them.
      if (const std::optional<Point> p = first_point(entity, 10)) writer.point(*p);
    } else if (type == "VERTEX" || type == "SEQEND" || type.empty()) {
      // Only meaningful after a POLYLINE, where they are taken together with it.
    } else {
      not_drawn.insert(type);
    }
  }
  preview.not_drawn.assign(not_drawn.begin(), not_drawn.end());
  preview.complete = not_drawn.empty() && !writer.full();
  return preview;
}

}  // namespace kerfwise
