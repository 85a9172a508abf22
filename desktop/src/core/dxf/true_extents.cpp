#include "core/dxf/true_extents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/dxf/drawing_analysis.h"
#include "core/dxf/entity_values.h"

namespace kerfwise {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using entity_values::all_numbers;
using entity_values::de_boor;
using entity_values::first_number;
using entity_values::first_point;
using entity_values::int_or;
using entity_values::number_or;
using entity_values::Point;
using entity_values::Vertex;
using entity_values::vertex_list;

class Box {
 public:
  void add(Point p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    found_ = true;
    min_x_ = std::min(min_x_, p.x);
    max_x_ = std::max(max_x_, p.x);
    min_y_ = std::min(min_y_, p.y);
    max_y_ = std::max(max_y_, p.y);
  }
  TrueExtents result() const {
    if (!found_) return {};
    return {true, min_x_, min_y_, max_x_, max_y_};
  }

 private:
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  bool found_ = false;
  double min_x_ = kInf, min_y_ = kInf, max_x_ = -kInf, max_y_ = -kInf;
};

int flags_of(const DxfEntity& entity) { return int_or(entity, 70, 0); }

// Where the angle `a` lies on the counter-clockwise sweep from `start`, in [0, 2 pi).
double sweep_to(double start, double a) {
  double d = std::fmod(a - start, kTwoPi);
  if (d < 0) d += kTwoPi;
  return d;
}

// A circular arc from `start` sweeping `span` radians counter-clockwise: its end points and
// every axis crossing inside the sweep.
void add_arc(Box& box, Point c, double r, double start, double span) {
  const auto at = [&](double a) { return Point{c.x + r * std::cos(a), c.y + r * std::sin(a)}; };
  box.add(at(start));
  box.add(at(start + span));
  for (int quarter = 0; quarter < 4; ++quarter) {
    const double a = quarter * kPi / 2;
    if (sweep_to(start, a) <= span) box.add(at(a));
  }
}

void add_circle(Box& box, const DxfEntity& entity) {
  const std::optional<Point> c = first_point(entity, 10);
  const std::optional<double> r = first_number(entity, 40);
  if (!c || !r) return;
  add_arc(box, *c, std::fabs(*r), 0, kTwoPi);
}

void add_arc_entity(Box& box, const DxfEntity& entity) {
  const std::optional<Point> c = first_point(entity, 10);
  const std::optional<double> r = first_number(entity, 40);
  if (!c || !r) return;
  const double start = number_or(entity, 50, 0) * kPi / 180;
  const double end = number_or(entity, 51, 360) * kPi / 180;
  double span = sweep_to(start, end);
  if (span <= 1e-12) span = kTwoPi;
  add_arc(box, *c, std::fabs(*r), start, span);
}

// A polyline segment from a to b; a bulge makes it an arc (bulge = tan of a quarter of the
// included angle, positive counter-clockwise).
void add_segment(Box& box, Point a, Point b, double bulge) {
  box.add(a);
  box.add(b);
  if (std::fabs(bulge) < 1e-12) return;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  if (chord == 0) return;
  const double theta = 4 * std::atan(bulge);
  const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
  // Centre lies on the chord's perpendicular bisector, on the left for a positive bulge.
  const double sagitta_offset = (chord / 2) * (1 - bulge * bulge) / (2 * bulge);
  const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  const Point c{mid.x - dy / chord * sagitta_offset, mid.y + dx / chord * sagitta_offset};
  const double angle_a = std::atan2(a.y - c.y, a.x - c.x);
  const double angle_b = std::atan2(b.y - c.y, b.x - c.x);
  if (bulge > 0) {
    add_arc(box, c, std::fabs(r), angle_a, sweep_to(angle_a, angle_b));
  } else {
    add_arc(box, c, std::fabs(r), angle_b, sweep_to(angle_b, angle_a));
  }
}

void add_vertices(Box& box, const std::vector<Vertex>& vertices, bool closed) {
  if (vertices.size() == 1) box.add(vertices.front().at);
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
    add_segment(box, vertices[i].at, vertices[i + 1].at, vertices[i].bulge);
  }
  if (closed && vertices.size() > 1) {
    add_segment(box, vertices.back().at, vertices.front().at, vertices.back().bulge);
  }
}

void add_ellipse(Box& box, const DxfEntity& entity) {
  const std::optional<Point> c = first_point(entity, 10);
  const std::optional<Point> major = first_point(entity, 11);
  if (!c || !major) return;
  const double ratio = number_or(entity, 40, 1);
  const Point minor{-major->y * ratio, major->x * ratio};
  const double start = number_or(entity, 41, 0);
  double span = sweep_to(start, number_or(entity, 42, kTwoPi));
  if (span <= 1e-12) span = kTwoPi;
  const auto at = [&](double t) {
    return Point{c->x + major->x * std::cos(t) + minor.x * std::sin(t),
                 c->y + major->y * std::cos(t) + minor.y * std::sin(t)};
  };
  box.add(at(start));
  box.add(at(start + span));
  // x and y are extreme where their derivatives vanish: tan t = minor / major, each way.
  for (double base : {std::atan2(minor.x, major->x), std::atan2(minor.y, major->y)}) {
    for (double t : {base, base + kPi}) {
      if (sweep_to(start, t) <= span) box.add(at(t));
    }
  }
}

// The curve, sampled finely along every knot span; without a usable knot vector the fit points
// (which the curve passes through) or else the control polygon, which bounds the curve.
void add_spline(Box& box, const DxfEntity& entity) {
  const int degree = int_or(entity, 71, 3);
  std::vector<Point> control;
  for (const Vertex& v : vertex_list(entity, 10)) control.push_back(v.at);
  const std::vector<double> knots = all_numbers(entity, 40);
  const std::vector<double> weights = all_numbers(entity, 41);
  const bool knots_fit = degree >= 1 && degree < 32 &&
                         control.size() > static_cast<std::size_t>(degree) &&
                         knots.size() == control.size() + static_cast<std::size_t>(degree) + 1 &&
                         std::is_sorted(knots.begin(), knots.end());
  if (knots_fit) {
    const double first = knots[static_cast<std::size_t>(degree)];
    const double last = knots[control.size()];
    if (last > first) {
      constexpr int kStepsPerSpan = 64;
      box.add(de_boor(degree, knots, control, weights, first));
      box.add(de_boor(degree, knots, control, weights, last));
      for (std::size_t k = static_cast<std::size_t>(degree); k < control.size(); ++k) {
        const double a = knots[k];
        const double b = knots[k + 1];
        if (b <= a) continue;
        for (int i = 0; i < kStepsPerSpan; ++i) {
          box.add(de_boor(degree, knots, control, weights, a + (b - a) * i / kStepsPerSpan));
        }
      }
      return;
    }
  }
  std::vector<Vertex> fit = vertex_list(entity, 11);
  if (fit.size() >= 2) {
    for (const Vertex& v : fit) box.add(v.at);
    return;
  }
  for (const Point& p : control) box.add(p);
}

// A text's insertion point and the point its height reaches above it (turned by its rotation).
void add_text(Box& box, const DxfEntity& entity) {
  const std::optional<Point> at = first_point(entity, 10);
  if (!at) return;
  const double height = number_or(entity, 40, 0);
  const double rotation = number_or(entity, 50, 0) * kPi / 180;
  box.add(*at);
  box.add({at->x - height * std::sin(rotation), at->y + height * std::cos(rotation)});
}

// An MTEXT's attachment point decides whether its height runs down, both ways or up.
void add_mtext(Box& box, const DxfEntity& entity) {
  const std::optional<Point> at = first_point(entity, 10);
  if (!at) return;
  const double height = number_or(entity, 40, 0);
  const int attachment = int_or(entity, 71, 1);
  const double above = attachment >= 7 ? height : attachment >= 4 ? height / 2 : 0;
  box.add({at->x, at->y + above});
  box.add({at->x, at->y + above - height});
}

void add_points(Box& box, const DxfEntity& entity, std::int32_t last_x_code) {
  for (std::int32_t code = 10; code <= last_x_code; ++code) {
    if (const std::optional<Point> p = first_point(entity, code)) box.add(*p);
  }
}

}  // namespace

TrueExtents measure_true_extents(std::span<const DxfEntity> entities) {
  Box box;
  // The vertices of the POLYLINE being read, and whether it is closed.
  std::vector<Vertex> vertices;
  bool in_polyline = false;
  bool closed = false;
  const auto end_polyline = [&] {
    if (in_polyline) add_vertices(box, vertices, closed);
    vertices.clear();
    in_polyline = false;
  };
  for (const DxfEntity& entity : entities) {
    const std::string type = normalize_entity_type(entity.raw_type());
    if (type == "VERTEX") {
      const int flags = flags_of(entity);
      // Face records of a polyface mesh carry vertex indices, not a point.
      const bool face_record = (flags & 128) != 0 && (flags & 64) == 0;
      if (in_polyline && !face_record) {
        if (const std::optional<Point> p = first_point(entity, 10)) {
          vertices.push_back({*p, number_or(entity, 42, 0)});
        }
      }
      continue;
    }
    end_polyline();
    if (type == "POLYLINE") {
      in_polyline = true;
      closed = (flags_of(entity) & 1) != 0;
    } else if (type == "LINE" || type == "SOLID" || type == "TRACE" || type == "3DFACE") {
      add_points(box, entity, 13);
    } else if (type == "POINT" || type == "XLINE" || type == "RAY") {
      add_points(box, entity, 10);
    } else if (type == "CIRCLE") {
      add_circle(box, entity);
    } else if (type == "ARC") {
      add_arc_entity(box, entity);
    } else if (type == "ELLIPSE") {
      add_ellipse(box, entity);
    } else if (type == "LWPOLYLINE") {
      add_vertices(box, vertex_list(entity, 10), (flags_of(entity) & 1) != 0);
    } else if (type == "LEADER") {
      for (const Vertex& v : vertex_list(entity, 10)) box.add(v.at);
    } else if (type == "SPLINE") {
      add_spline(box, entity);
    } else if (type == "TEXT") {
      add_text(box, entity);
    } else if (type == "MTEXT") {
      add_mtext(box, entity);
    }
  }
  end_polyline();
  return box.result();
}

}  // namespace kerfwise
