/*
 * Turns a drawing into the one outline that stands for it on a sheet: a closed counter-clockwise
 * ring, or the drawing's box. Each decoded entity is flattened to points and sorted into `Pieces`
 * as a loop or an open path, and its points are also kept in one list. Open paths are then joined
 * into further loops, so joining must wait until the whole drawing is decoded. The loop of largest
 * area becomes the outline if every kept point lies in or near it. Too many entities, no loop with
 * an area, or a point outside all lead to the box.
 */
#include "core/nesting/part_outline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "core/dxf/entity_geometry.h"

namespace kerfwise {
namespace {

using entity_values::Point;
using entity_values::Vertex;
using Path = std::vector<Point>;

// Beyond this many pieces a drawing is not joined into loops; it is nested by its box.
constexpr std::size_t kMaxPieces = 20000;
// This cap wins over the tolerance: at a tolerance of 0.01 a full circle reaches it at a radius of
// about 1050, and larger ones get chords that stray further.
constexpr std::size_t kMaxArcSteps = 720;

// Shoelace sum, positive for a counter-clockwise ring. The modulo supplies the closing edge, so
// the path need not repeat its first point; an empty path gives 0.
double signed_area(const Path& path) {
  double twice = 0;
  for (std::size_t i = 0, n = path.size(); i < n; ++i) {
    const Point& a = path[i];
    const Point& b = path[(i + 1) % n];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Steps of an arc of `radius` over `sweep` radians whose chords stay within `tolerance`.
std::size_t arc_steps(double radius, double sweep, double tolerance) {
  if (!(radius > tolerance)) return std::max<std::size_t>(1, static_cast<std::size_t>(sweep / 1.5));
  // A chord over angle s strays radius * (1 - cos(s / 2)) from its arc, solved here for s. Radius
  // 10 and tolerance 0.01 give a step of 0.0894, so a full circle takes 71 steps. The test above
  // keeps the argument of acos from falling below 0.
  const double step = 2 * std::acos(1 - tolerance / radius);
  const double steps = std::ceil(std::fabs(sweep) / step);
  return static_cast<std::size_t>(std::clamp(steps, 1.0, static_cast<double>(kMaxArcSteps)));
}

// Appends both ends, so `steps` + 1 points; for a full turn the last repeats the first and the
// caller drops it. A negative sweep runs clockwise.
void append_arc(Path& out, Point centre, double radius, double start, double sweep,
                double tolerance) {
  const std::size_t steps = arc_steps(radius, sweep, tolerance);
  for (std::size_t i = 0; i <= steps; ++i) {
    const double a = start + sweep * static_cast<double>(i) / static_cast<double>(steps);
    out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
}

// A bulged segment from a to b: the bulge is the tangent of a quarter of the included angle.
void append_bulge(Path& out, Point a, Point b, double bulge, double tolerance) {
  const double chord = distance(a, b);
  // A straight segment has no finite radius and a zero chord has no direction; both would divide
  // by zero below.
  if (std::fabs(bulge) < 1e-12 || chord == 0) {
    out.push_back(b);
    return;
  }
  // The sweep takes the bulge's sign. A chord of 8 with bulge 0.5 sweeps 1.855 radians: the radius
  // is 5 and the centre lies 3 to the left of the chord's middle. With bulge -0.5 the offset turns
  // negative and puts it on the right.
  const double sweep = 4 * std::atan(bulge);
  const double radius = chord / (2 * std::sin(std::fabs(sweep) / 2));
  const double mx = (a.x + b.x) / 2;
  const double my = (a.y + b.y) / 2;
  // The centre lies on the chord's left normal for a counter-clockwise arc of less than a half
  // turn, on its right beyond that.
  const double offset = (chord / 2) / std::tan(sweep / 2);
  const double nx = -(b.y - a.y) / chord;
  const double ny = (b.x - a.x) / chord;
  const Point centre{mx + nx * offset, my + ny * offset};
  const double start = std::atan2(a.y - centre.y, a.x - centre.x);
  append_arc(out, centre, radius, start, sweep, tolerance);
  // The exact vertex replaces the computed end, so rounding does not carry into the next segment.
  out.back() = b;
}

struct Pieces {
  std::vector<Path> loops;
  std::vector<Path> open;
  std::vector<Point> points;  // every point drawn, to check against the outer loop
};

// Points are recorded before the path is sorted, so a piece that never joins a loop still counts
// in the final check. A closed path of two points encloses nothing and goes with the open ones.
void add_path(Pieces& pieces, Path path, bool closed) {
  if (path.empty()) return;
  pieces.points.insert(pieces.points.end(), path.begin(), path.end());
  if (closed && path.size() >= 3) {
    pieces.loops.push_back(std::move(path));
  } else if (path.size() >= 2) {
    pieces.open.push_back(std::move(path));
  }
}

Path bulged_path(const geometry::BulgedPath& shape, double tolerance) {
  Path path;
  const auto& v = shape.vertices;
  if (v.empty()) return path;
  path.push_back(v.front().at);
  // A vertex's bulge belongs to the segment that leaves it, so the last vertex's bulge shapes the
  // closing segment.
  for (std::size_t i = 1; i < v.size(); ++i)
    append_bulge(path, v[i - 1].at, v[i].at, v[i - 1].bulge, tolerance);
  if (shape.closed && v.size() > 1) {
    append_bulge(path, v.back().at, v.front().at, v.back().bulge, tolerance);
    path.pop_back();  // the first point again
  }
  return path;
}

void add_shape(Pieces& pieces, const geometry::DecodedEntity& decoded, double tolerance,
               geometry::SplineBudget& budget) {
  Path path;
  bool closed = false;
  if (const auto* run = std::get_if<geometry::PointRun>(&decoded.shape)) {
    path = run->points;
    closed = run->closed;
  } else if (const auto* arc = std::get_if<geometry::CircularArc>(&decoded.shape)) {
    closed = arc->sweep >= kTwoPi - 1e-9;
    append_arc(path, arc->centre, arc->radius, arc->start, arc->sweep, tolerance);
    if (closed) path.pop_back();
  } else if (const auto* ellipse = std::get_if<geometry::EllipticalArc>(&decoded.shape)) {
    closed = ellipse->span >= kTwoPi - 1e-9;
    // The longer half axis sets the step count, as a step in t strays furthest from its chord
    // there.
    const double radius = std::max(std::hypot(ellipse->major.x, ellipse->major.y),
                                   std::hypot(ellipse->minor.x, ellipse->minor.y));
    const std::size_t steps = arc_steps(radius, ellipse->span, tolerance);
    for (std::size_t i = 0; i <= steps; ++i) {
      const double t =
          ellipse->start + ellipse->span * static_cast<double>(i) / static_cast<double>(steps);
      path.push_back(
          {ellipse->centre.x + ellipse->major.x * std::cos(t) + ellipse->minor.x * std::sin(t),
           ellipse->centre.y + ellipse->major.y * std::cos(t) + ellipse->minor.y * std::sin(t)});
    }
    if (closed) path.pop_back();
  } else if (const auto* bulged = std::get_if<geometry::BulgedPath>(&decoded.shape)) {
    path = bulged_path(*bulged, tolerance);
    closed = bulged->closed;
  } else if (const auto* spline = std::get_if<geometry::SplineCurve>(&decoded.shape)) {
    path = geometry::sample_for_drawing(*spline, budget);
    // A spline counts as closed when its sampled ends meet, and the repeated end is then dropped.
    if (path.size() > 2 && distance(path.front(), path.back()) <= tolerance) {
      path.pop_back();
      closed = true;
    }
  } else if (const auto* text = std::get_if<geometry::TextLine>(&decoded.shape)) {
    pieces.points.push_back(text->at);
    return;
  } else if (const auto* block = std::get_if<geometry::TextBlock>(&decoded.shape)) {
    pieces.points.push_back(block->at);
    return;
  }
  // Object coordinates of an entity extruded along -Z run the other way in X.
  if (decoded.extrusion.down()) {
    // Mirroring also reverses the path's direction, which does no harm: loops are compared by
    // absolute area and the chosen one is oriented at the end.
    for (Point& p : path) p.x = -p.x;
  }
  if (path.size() == 1) {
    pieces.points.push_back(path.front());
    return;
  }
  add_path(pieces, std::move(path), closed);
}

// Joins open paths end to end (ends within `tolerance`) into closed loops; what cannot be
// closed is left out.
void join_open_paths(Pieces& pieces, double tolerance) {
  std::vector<bool> used(pieces.open.size(), false);
  for (std::size_t first = 0; first < pieces.open.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    Path chain = pieces.open[first];
    // Remembers the chain's pieces so that a failed chain can release those after `first`; `first`
    // itself stays used and is not tried again.
    std::vector<std::size_t> taken{first};
    bool extended = true;
    while (extended && distance(chain.front(), chain.back()) > tolerance) {
      extended = false;
      // The chain grows only at its back, by the first unused piece with either end there; a piece
      // met at its far end is added reversed. The shared joint is added once.
      for (std::size_t i = 0; i < pieces.open.size(); ++i) {
        if (used[i]) continue;
        const Path& next = pieces.open[i];
        if (distance(chain.back(), next.front()) <= tolerance) {
          chain.insert(chain.end(), next.begin() + 1, next.end());
        } else if (distance(chain.back(), next.back()) <= tolerance) {
          chain.insert(chain.end(), next.rbegin() + 1, next.rend());
        } else {
          continue;
        }
        used[i] = true;
        taken.push_back(i);
        extended = true;
        break;
      }
    }
    // The end still repeats the start here, so four points are the least that leave a triangle.
    if (chain.size() >= 4 && distance(chain.front(), chain.back()) <= tolerance) {
      chain.pop_back();
      pieces.loops.push_back(std::move(chain));
    } else {
      // Left open: its pieces may still close a loop that starts elsewhere.
      for (std::size_t i : taken) used[i] = i <= first;
    }
  }
}

// Whether p lies inside the polygon or within `tolerance` of its edges.
bool inside_or_near(const Path& polygon, Point p, double tolerance) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    // Counts the edges crossed by a ray towards +X. The uneven comparison counts a vertex shared
    // by two edges once and skips level edges, which would divide by zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  if (inside) return true;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[j];
    const Point& b = polygon[i];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    if (distance(p, {a.x + t * dx, a.y + t * dy}) <= tolerance) return true;
  }
  return false;
}

// Corners run counter-clockwise like a real outline's, but `closed` is not set: only a loop found
// in the drawing sets it.
PartOutline box_outline(const DrawingAnalysis& analysis) {
  PartOutline outline;
  outline.min_x = std::min(analysis.min_x, analysis.max_x);
  outline.max_x = std::max(analysis.min_x, analysis.max_x);
  outline.min_y = std::min(analysis.min_y, analysis.max_y);
  outline.max_y = std::max(analysis.min_y, analysis.max_y);
  // A drawing of one point or one line still takes a little room.
  outline.max_x = std::max(outline.max_x, outline.min_x + 0.01);
  outline.max_y = std::max(outline.max_y, outline.min_y + 0.01);
  outline.outer = {{outline.min_x, outline.min_y},
                   {outline.max_x, outline.min_y},
                   {outline.max_x, outline.max_y},
                   {outline.min_x, outline.max_y}};
  outline.area = (outline.max_x - outline.min_x) * (outline.max_y - outline.min_y);
  return outline;
}

}  // namespace

PartOutline part_outline(const DrawingAnalysis& analysis, double tolerance) {
  // Written as a negation so that NaN also falls back to the default.
  if (!(tolerance > 0) || !std::isfinite(tolerance)) tolerance = kDefaultFlatteningTolerance;
  Pieces pieces;
  geometry::SplineBudget budget;
  std::size_t count = 0;
  geometry::decode_entities(analysis.drawing.entities, [&](const geometry::DecodedEntity& decoded) {
    add_shape(pieces, decoded, tolerance, budget);
    return ++count <= kMaxPieces;
  });
  // Exactly 20,000 entities are still joined; one more gives the box.
  if (count > kMaxPieces) return box_outline(analysis);
  join_open_paths(pieces, tolerance);
  const Path* outer = nullptr;
  double largest = 0;
  for (const Path& loop : pieces.loops) {
    const double area = std::fabs(signed_area(loop));
    // Loops without area never pass this test. The pointer stays valid because `loops` no longer
    // changes.
    if (area > largest) {
      largest = area;
      outer = &loop;
    }
  }
  if (!outer) return box_outline(analysis);
  // Geometry outside the outline would be cut into the neighbours: such a drawing is nested by
  // its box.
  for (const Point& p : pieces.points) {
    // Joining drops points up to one tolerance away from those kept, and flattening may stray by
    // another, hence twice the tolerance.
    if (!inside_or_near(*outer, p, 2 * tolerance)) return box_outline(analysis);
  }
  PartOutline outline;
  outline.outer = *outer;
  if (signed_area(outline.outer) < 0) std::reverse(outline.outer.begin(), outline.outer.end());
  outline.closed = true;
  // Area of the outer loop alone; loops inside it are not subtracted.
  outline.area = largest;
  outline.min_x = outline.max_x = outline.outer.front().x;
  outline.min_y = outline.max_y = outline.outer.front().y;
  for (const Point& p : outline.outer) {
    outline.min_x = std::min(outline.min_x, p.x);
    outline.max_x = std::max(outline.max_x, p.x);
    outline.min_y = std::min(outline.min_y, p.y);
    outline.max_y = std::max(outline.max_y, p.y);
  }
  return outline;
}

}  // namespace kerfwise
