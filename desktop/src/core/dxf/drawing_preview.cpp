#include "core/dxf/drawing_preview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/dxf/entity_geometry.h"
#include "core/text/utf8.h"

namespace kerfwise {
namespace {

using geometry::BulgedPath;
using geometry::CircularArc;
using geometry::DecodedEntity;
using geometry::EllipticalArc;
using geometry::EntityKind;
using geometry::Point;
using geometry::PointRun;
using geometry::SplineCurve;
using geometry::TextBlock;
using geometry::TextLine;
using geometry::Vertex;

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

void draw_arc(PictureWriter& writer, const CircularArc& arc) {
  if (arc.radius == 0) return;
  if (arc.circle || arc.sweep >= kTwoPi - 1e-9) {
    draw_circle(writer, arc.centre, arc.radius);
    return;
  }
  writer.move(on_circle(arc.centre, arc.radius, arc.start));
  writer.arc(arc.radius, arc.sweep > kPi, true,
             on_circle(arc.centre, arc.radius, arc.start + arc.sweep));
}

// Ellipses become straight segments, 64 to a full turn.
void draw_ellipse(PictureWriter& writer, const EllipticalArc& e) {
  const int steps = std::max(4, static_cast<int>(std::ceil(64 * e.span / kTwoPi)));
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    const double t = e.start + e.span * i / steps;
    points.push_back({e.centre.x + e.major.x * std::cos(t) + e.minor.x * std::sin(t),
                      e.centre.y + e.major.y * std::cos(t) + e.minor.y * std::sin(t)});
  }
  writer.polyline(points, false);
}

std::size_t characters_of(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += decode_utf8_char(text, at).length;
  return count;
}

// A text is drawn as the box its characters take at its height (rotation not shown).
void draw_text(PictureWriter& writer, const TextLine& text) {
  const double height = std::fabs(text.height);
  const std::size_t characters = characters_of(text.text);
  if (height == 0 || characters == 0) {
    writer.point(text.at);
    return;
  }
  writer.box(text.at.x, text.at.y + height, height * 0.6 * static_cast<double>(characters), height);
}

// MTEXT: lines split at "\P"; the box hangs from its attachment point (71: 1 top left to 9
// bottom right).
void draw_mtext(PictureWriter& writer, const TextBlock& block) {
  const Point* at = &block.at;
  const double height = std::fabs(block.height);
  const std::string& text = block.text;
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
  const double reference_width = std::fabs(block.reference_width);
  const double width =
      reference_width > 0 ? reference_width : height * 0.6 * static_cast<double>(longest);
  const double box_height = height * 1.4 * static_cast<double>(lines);
  const int attachment = std::clamp(block.attachment, 1, 9);
  const double left = at->x - width * ((attachment - 1) % 3) / 2.0;
  const double top = at->y + box_height * ((attachment - 1) / 3) / 2.0;
  writer.box(left, top, width, box_height);
}

// Draws one decoded entity of the given kind.
struct Draw {
  PictureWriter& writer;
  geometry::SplineBudget& budget;
  EntityKind kind;

  void operator()(const std::monostate&) const {}
  void operator()(const PointRun& run) const {
    switch (kind) {
      case EntityKind::line:
        if (run.points.size() == 2) {
          writer.move(run.points[0]);
          writer.line(run.points[1]);
        }
        break;
      case EntityKind::point:
      case EntityKind::infinite_line:
        // Infinite lines have no end to draw: their base point stands for them.
        for (const Point& p : run.points) writer.point(p);
        break;
      default:
        writer.polyline(run.points, run.closed);
        break;
    }
  }
  void operator()(const CircularArc& arc) const { draw_arc(writer, arc); }
  void operator()(const EllipticalArc& ellipse) const { draw_ellipse(writer, ellipse); }
  void operator()(const BulgedPath& path) const {
    draw_vertices(writer, path.vertices, path.closed);
  }
  void operator()(const SplineCurve& spline) const {
    writer.polyline(geometry::sample_for_drawing(spline, budget), false);
  }
  void operator()(const TextLine& text) const { draw_text(writer, text); }
  void operator()(const TextBlock& text) const { draw_mtext(writer, text); }
};

}  // namespace

DrawingPreview preview_drawing(const DrawingAnalysis& analysis) {
  DrawingPreview preview;
  preview.min_x = analysis.min_x;
  preview.min_y = -analysis.max_y;
  preview.width = analysis.max_x - analysis.min_x;
  preview.height = analysis.max_y - analysis.min_y;
  PictureWriter writer(preview, std::max(preview.width, preview.height));
  std::set<std::string, std::less<>> not_drawn;

  geometry::SplineBudget budget;
  geometry::decode_entities(analysis.drawing.entities, [&](const DecodedEntity& decoded) {
    if (decoded.row->kind == EntityKind::other) {
      if (!decoded.type.empty()) not_drawn.emplace(decoded.type);
    } else {
      std::visit(Draw{writer, budget, decoded.row->kind}, decoded.shape);
    }
    return !writer.full();
  });
  preview.not_drawn.assign(not_drawn.begin(), not_drawn.end());
  preview.complete = not_drawn.empty() && !writer.full();
  return preview;
}

}  // namespace kerfwise
