#include "core/dxf/true_extents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/dxf/drawing_analysis.h"
#include "core/dxf/entity_geometry.h"
#include "core/dxf/entity_values.h"

namespace kerfwise {
namespace {

using geometry::BulgedPath;
using geometry::CircularArc;
using geometry::DecodedEntity;
using geometry::EllipticalArc;
using geometry::Point;
using geometry::PointRun;
using geometry::SplineCurve;
using geometry::sweep_to;
using geometry::TextBlock;
using geometry::TextLine;
using geometry::Vertex;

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

void add_circular(Box& box, const CircularArc& arc) {
  add_arc(box, arc.centre, arc.radius, arc.start, arc.sweep);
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

void add_ellipse(Box& box, const EllipticalArc& e) {
  const double start = e.start;
  const double span = e.span;
  const Point major = e.major;
  const Point minor = e.minor;
  const auto at = [&](double t) {
    return Point{e.centre.x + major.x * std::cos(t) + minor.x * std::sin(t),
                 e.centre.y + major.y * std::cos(t) + minor.y * std::sin(t)};
  };
  box.add(at(start));
  box.add(at(start + span));
  // x and y are extreme where their derivatives vanish: tan t = minor / major, each way.
  for (double base : {std::atan2(minor.x, major.x), std::atan2(minor.y, major.y)}) {
    for (double t : {base, base + kPi}) {
      if (sweep_to(start, t) <= span) box.add(at(t));
    }
  }
}

// A text's insertion point and the point its height reaches above it (turned by its rotation).
void add_text(Box& box, const TextLine& text) {
  const double rotation = text.rotation_degrees * kPi / 180;
  box.add(text.at);
  box.add(
      {text.at.x - text.height * std::sin(rotation), text.at.y + text.height * std::cos(rotation)});
}

// An MTEXT's attachment point decides whether its height runs down, both ways or up.
void add_mtext(Box& box, const TextBlock& text) {
  const double height = text.height;
  const int attachment = text.attachment;
  const double above = attachment >= 7 ? height : attachment >= 4 ? height / 2 : 0;
  box.add({text.at.x, text.at.y + above});
  box.add({text.at.x, text.at.y + above - height});
}

// Adds what one decoded entity covers; splines are measured along their curve (or stand-ins).
class Measure {
 public:
  void operator()(const std::monostate&) {}
  void operator()(const PointRun& run) {
    for (const Point& p : run.points) box.add(p);
  }
  void operator()(const CircularArc& arc) { add_circular(box, arc); }
  void operator()(const EllipticalArc& ellipse) { add_ellipse(box, ellipse); }
  void operator()(const BulgedPath& path) { add_vertices(box, path.vertices, path.closed); }
  void operator()(const SplineCurve& spline) {
    geometry::sample_for_measuring(spline, budget, [this](Point p) { box.add(p); });
  }
  void operator()(const TextLine& text) { add_text(box, text); }
  void operator()(const TextBlock& text) { add_mtext(box, text); }

  Box box;
  geometry::SplineBudget budget;
};

// A POLYLINE's outline as its VERTEX records come: each segment once both its ends are known,
// and the closing one at the end.
class OpenPolyline {
 public:
  explicit OpenPolyline(bool closed = false) : closed_(closed) {}
  void close(bool closed) { closed_ = closed; }

  void add(Box& box, const Vertex& vertex) {
    if (count_ == 0) {
      first_ = vertex;
    } else {
      add_segment(box, last_.at, vertex.at, last_.bulge);
    }
    last_ = vertex;
    ++count_;
  }
  void finish(Box& box) const {
    if (count_ == 1) box.add(first_.at);
    if (closed_ && count_ > 1) add_segment(box, last_.at, first_.at, last_.bulge);
  }

 private:
  bool closed_ = false;
  std::size_t count_ = 0;
  Vertex first_;
  Vertex last_;
};

}  // namespace

struct TrueExtentsMeasure::State {
  Measure measure;
  std::optional<OpenPolyline> polyline;
  std::string type;

  // The entity being taken pair by pair.
  enum class Taking : std::uint8_t { held, outline, nothing };
  Taking taking = Taking::held;
  std::vector<GroupPair> held;
  // An LWPOLYLINE's outline: its vertices, and its first flags pair, which says whether it closes.
  OpenPolyline outline;
  entity_values::VertexRun vertices{10};
  std::optional<GroupPair> flags;

  void close_polyline() {
    if (polyline) polyline->finish(measure.box);
    polyline.reset();
  }
};

TrueExtentsMeasure::TrueExtentsMeasure() : state_(std::make_unique<State>()) {}
TrueExtentsMeasure::~TrueExtentsMeasure() = default;
TrueExtentsMeasure::TrueExtentsMeasure(const TrueExtentsMeasure& other)
    : state_(std::make_unique<State>(*other.state_)) {}
TrueExtentsMeasure& TrueExtentsMeasure::operator=(const TrueExtentsMeasure& other) {
  *state_ = *other.state_;
  return *this;
}

void TrueExtentsMeasure::entity(const DxfEntity& entity) {
  using geometry::EntityKind;
  State& s = *state_;
  s.type = normalize_entity_type(entity.raw_type());
  const geometry::EntityType& row = geometry::entity_type(s.type);
  if (s.polyline) {
    if (row.kind == EntityKind::vertex) {
      if (const std::optional<Vertex> vertex = geometry::outline_vertex(entity)) {
        s.polyline->add(s.measure.box, *vertex);
      }
      return;
    }
    s.close_polyline();
    if (row.kind == EntityKind::seqend) return;  // it closed the polyline
  }
  if (row.kind == EntityKind::polyline) {
    s.polyline.emplace(geometry::polyline_closed(entity));
    return;
  }
  std::visit(s.measure, geometry::decode_shape(entity, row));
}

void TrueExtentsMeasure::start(std::string_view raw_type) {
  using geometry::EntityKind;
  State& s = *state_;
  const EntityKind kind = geometry::entity_type(normalize_entity_type(raw_type)).kind;
  s.held.clear();
  s.taking = State::Taking::held;
  if (kind != EntityKind::lwpolyline && kind != EntityKind::other) return;
  // Neither is a VERTEX or SEQEND: each closes an open POLYLINE as entity() would.
  s.close_polyline();
  s.taking = kind == EntityKind::other ? State::Taking::nothing : State::Taking::outline;
  s.outline = OpenPolyline();
  s.vertices = entity_values::VertexRun(10);
  s.flags.reset();
}

void TrueExtentsMeasure::take(const GroupPair& pair) {
  State& s = *state_;
  switch (s.taking) {
    case State::Taking::held:
      s.held.push_back(pair);
      break;
    case State::Taking::outline:
      if (pair.code == 70 && !s.flags) s.flags = pair;
      s.vertices.take(pair, [&s](const Vertex& v) { s.outline.add(s.measure.box, v); });
      break;
    case State::Taking::nothing:
      break;
  }
}

void TrueExtentsMeasure::end() {
  State& s = *state_;
  switch (s.taking) {
    case State::Taking::held:
      if (!s.held.empty()) entity(DxfEntity{s.held});
      s.held.clear();
      break;
    case State::Taking::outline: {
      s.vertices.finish([&s](const Vertex& v) { s.outline.add(s.measure.box, v); });
      const GroupPair flags = s.flags.value_or(GroupPair{70, "0"});
      s.outline.close(geometry::polyline_closed(DxfEntity{std::span(&flags, 1)}));
      s.outline.finish(s.measure.box);
      break;
    }
    case State::Taking::nothing:
      break;
  }
}

TrueExtents TrueExtentsMeasure::result() {
  state_->close_polyline();
  return state_->measure.box.result();
}

TrueExtents measure_true_extents(std::span<const DxfEntity> entities) {
  TrueExtentsMeasure measure;
  for (const DxfEntity& entity : entities) measure.entity(entity);
  return measure.result();
}

}  // namespace kerfwise
