#include "core/nesting/nester.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/dxf/entity_geometry.h"
#include "core/nesting/libnest2d_setup.h"

namespace kerfwise {
namespace {

// libnest2d's first-fit selection, but trying only the sheets opened last: once a few newer
// sheets are open an older one is taken as full, so a job of many sheets costs about the same
// per copy as a job of one. Copies go largest first, as in the library's own selections.
class RecentFitSelection
    : public libnest2d::selections::SelectionBoilerplate<libnest2d::PolygonImpl> {
  using Base = libnest2d::selections::SelectionBoilerplate<libnest2d::PolygonImpl>;

 public:
  using Config = int;
  void configure(const Config&) {}

  template <class TPlacer, class TIterator,
            class TBin = typename libnest2d::PlacementStrategyLike<TPlacer>::BinType,
            class PConfig = typename libnest2d::PlacementStrategyLike<TPlacer>::Config>
  void packItems(TIterator first, TIterator last, TBin&& bin, PConfig&& pconfig = PConfig()) {
    using Placer = libnest2d::PlacementStrategyLike<TPlacer>;
    ItemGroup store(first, last);
    std::vector<Placer> placers;
    placers.reserve(static_cast<std::size_t>(last - first));
    std::stable_sort(store.begin(), store.end(),
                     [](Item& a, Item& b) { return a.area() > b.area(); });
    this->template remove_unpackable_items<Placer>(store, bin, pconfig);
    for (auto it = store.begin(); it != store.end() && !this->stopcond_(); ++it) {
      bool packed = false;
      const std::size_t from = placers.size() > kOpenSheets ? placers.size() - kOpenSheets : 0;
      for (std::size_t j = from; j < placers.size() && !packed && !this->stopcond_(); ++j) {
        packed = placers[j].pack(*it, libnest2d::rem(it, store));
        if (packed) it->get().binId(static_cast<int>(j));
      }
      if (!packed && !this->stopcond_()) {
        placers.emplace_back(bin);
        placers.back().configure(pconfig);
        packed = placers.back().pack(*it, libnest2d::rem(it, store));
        if (packed) it->get().binId(static_cast<int>(placers.size() - 1));
      }
    }
    packed_bins_.clear();
    for (Placer& placer : placers) packed_bins_.push_back(placer.getItems());
  }

 private:
  static constexpr std::size_t kOpenSheets = 2;
  using Base::packed_bins_;
};

using entity_values::Point;

// Clipper works on integers: the sheet's longer side becomes about 10^8 units, fine enough for
// any shop drawing and far from the integers' range.
double integer_scale(const NestSheet& sheet) {
  return 1e8 / std::max({sheet.width, sheet.length, 1e-9});
}

struct Extents {
  double min_x, min_y, max_x, max_y;
};

Extents extents_turned(std::span<const Point> outline, double degrees) {
  const double r = degrees * kPi / 180;
  const double c = std::cos(r);
  const double s = std::sin(r);
  Extents e{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const Point& p : outline) {
    const double x = c * p.x - s * p.y;
    const double y = s * p.x + c * p.y;
    e.min_x = std::min(e.min_x, x);
    e.max_x = std::max(e.max_x, x);
    e.min_y = std::min(e.min_y, y);
    e.max_y = std::max(e.max_y, y);
  }
  return e;
}

// A fit polygon costs about the product of the two outlines' vertex counts, and the placer
// makes thousands: outlines with more vertices than this are grown a little and simplified.
constexpr std::size_t kMostOutlineVertices = 96;

double distance_to_segment(const ClipperLib::IntPoint& p, const ClipperLib::IntPoint& a,
                           const ClipperLib::IntPoint& b) {
  const double dx = static_cast<double>(b.X - a.X);
  const double dy = static_cast<double>(b.Y - a.Y);
  const double px = static_cast<double>(p.X - a.X);
  const double py = static_cast<double>(p.Y - a.Y);
  const double length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0;
  return std::hypot(px - t * dx, py - t * dy);
}

// Douglas-Peucker on the open run path[first..last]: the kept points, `first` excluded.
void simplify_run(const ClipperLib::Path& path, std::size_t first, std::size_t last,
                  double tolerance, ClipperLib::Path& out) {
  double farthest = -1;
  std::size_t at = first;
  for (std::size_t i = first + 1; i < last; ++i) {
    const double d = distance_to_segment(path[i], path[first], path[last]);
    if (d > farthest) {
      farthest = d;
      at = i;
    }
  }
  if (farthest > tolerance) {
    simplify_run(path, first, at, tolerance, out);
    simplify_run(path, at, last, tolerance, out);
  } else {
    out.push_back(path[last]);
  }
}

// The outline grown by `grow` and then simplified within `grow`: it still holds the outline.
ClipperLib::Path grown_and_simplified(const ClipperLib::Path& path, double grow) {
  ClipperLib::ClipperOffset offset;
  offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  ClipperLib::Paths grown;
  offset.Execute(grown, grow);
  const auto largest =
      std::max_element(grown.begin(), grown.end(), [](const auto& a, const auto& b) {
        return std::fabs(ClipperLib::Area(a)) < std::fabs(ClipperLib::Area(b));
      });
  if (largest == grown.end() || largest->size() < 3) return path;
  ClipperLib::Path ring = *largest;
  // Split the ring at its first point and the point farthest from it.
  std::size_t far = 0;
  double far_distance = -1;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const double d = std::hypot(static_cast<double>(ring[i].X - ring[0].X),
                                static_cast<double>(ring[i].Y - ring[0].Y));
    if (d > far_distance) {
      far_distance = d;
      far = i;
    }
  }
  ring.push_back(ring.front());
  ClipperLib::Path simplified{ring.front()};
  simplify_run(ring, 0, far, grow, simplified);
  simplify_run(ring, far, ring.size() - 1, grow, simplified);
  simplified.pop_back();  // the first point again
  // Clockwise, as the library takes contours.
  if (ClipperLib::Orientation(simplified)) std::reverse(simplified.begin(), simplified.end());
  return simplified;
}

// The outline moved to start at the origin of its box, as a closed clockwise Clipper path;
// one with many vertices grown by as little as keeps it under kMostOutlineVertices (from the
// tolerance `grow` up), so it holds the outline still.
libnest2d::Item to_item(std::span<const Point> outline, double scale, Point corner, double grow) {
  ClipperLib::Path path;
  path.reserve(outline.size() + 1);
  for (auto it = outline.rbegin(); it != outline.rend(); ++it) {
    path.emplace_back(static_cast<ClipperLib::cInt>(std::llround((it->x - corner.x) * scale)),
                      static_cast<ClipperLib::cInt>(std::llround((it->y - corner.y) * scale)));
  }
  for (double step = std::max(grow * scale, 1.0); path.size() > kMostOutlineVertices; step *= 2) {
    ClipperLib::Path simpler = grown_and_simplified(path, step);
    if (simpler.size() < 3) break;
    if (simpler.size() <= kMostOutlineVertices) {
      path = std::move(simpler);
      break;
    }
  }
  path.push_back(path.front());
  return libnest2d::Item(std::move(path));
}

double snapped_rotation(double radians, std::span<const double> allowed) {
  double degrees = std::fmod(radians * 180 / kPi, 360.0);
  if (degrees < 0) degrees += 360;
  double best = allowed.empty() ? 0 : allowed.front();
  double best_gap = INFINITY;
  for (const double rotation : allowed) {
    double gap = std::fabs(std::fmod(degrees - rotation + 540.0, 360.0) - 180.0);
    if (gap < best_gap) {
      best_gap = gap;
      best = rotation;
    }
  }
  return best;
}

// The first allowed turn at which the outline fits the sheet less its trim, else 0.
double first_fitting_rotation(std::span<const Point> outline, const NestSheet& sheet) {
  const double usable_x = sheet.width - 2 * sheet.margin;
  const double usable_y = sheet.length - 2 * sheet.margin;
  const double slack = 1e-9 * std::max(sheet.width, sheet.length);
  for (const double rotation : sheet.rotations) {
    const Extents e = extents_turned(outline, rotation);
    if (e.max_x - e.min_x <= usable_x + slack && e.max_y - e.min_y <= usable_y + slack) {
      return rotation;
    }
  }
  return 0;
}

}  // namespace

bool fits_sheet(std::span<const Point> outline, const NestSheet& sheet) {
  const double usable_x = sheet.width - 2 * sheet.margin;
  const double usable_y = sheet.length - 2 * sheet.margin;
  const double slack = 1e-9 * std::max(sheet.width, sheet.length);
  return std::any_of(sheet.rotations.begin(), sheet.rotations.end(), [&](double rotation) {
    const Extents e = extents_turned(outline, rotation);
    return e.max_x - e.min_x <= usable_x + slack && e.max_y - e.min_y <= usable_y + slack;
  });
}

NestOutcome nest_items(const NestSheet& sheet, std::span<const NestItem> items,
                       std::chrono::steady_clock::time_point deadline) {
  NestOutcome outcome;
  const double scale = integer_scale(sheet);
  std::vector<libnest2d::Item> copies;
  std::vector<std::size_t> item_of;
  std::vector<Point> corner_of(items.size());
  for (std::size_t index = 0; index < items.size(); ++index) {
    const NestItem& item = items[index];
    if (item.outline.size() < 3 || item.quantity == 0) continue;
    const Extents e = extents_turned(item.outline, 0);
    corner_of[index] = {e.min_x, e.min_y};
    libnest2d::Item prototype = to_item(item.outline, scale, corner_of[index], sheet.simplify);
    // The placer puts the first copy on an empty sheet as it is turned, trying no other turn:
    // each copy starts at the first allowed turn that fits the sheet. The placer's turns are
    // then taken from there, which gives the same set, the allowed turns being steps of a turn.
    prototype.rotation(first_fitting_rotation(item.outline, sheet) * kPi / 180);
    for (std::uint32_t copy = 0; copy < item.quantity; ++copy) {
      copies.push_back(prototype);
      item_of.push_back(index);
    }
  }
  if (copies.empty()) {
    outcome.complete = true;
    return outcome;
  }

  // Copies are grown by half the spacing each, so two of them keep the whole spacing apart;
  // the bin is the sheet less its trim, grown by the same half, so a copy itself stays clear of
  // the trim.
  const auto spacing = static_cast<libnest2d::Coord>(std::llround(sheet.spacing * scale));
  const double half = std::ceil(static_cast<double>(spacing) / 2.0);
  const libnest2d::Box bin(
      {static_cast<libnest2d::Coord>(std::llround(sheet.margin * scale - half)),
       static_cast<libnest2d::Coord>(std::llround(sheet.margin * scale - half))},
      {static_cast<libnest2d::Coord>(std::llround((sheet.width - sheet.margin) * scale + half)),
       static_cast<libnest2d::Coord>(std::llround((sheet.length - sheet.margin) * scale + half))});

  libnest2d::NfpPlacer::Config placement;
  placement.rotations.clear();
  for (const double rotation : sheet.rotations) {
    placement.rotations.emplace_back(rotation * kPi / 180);
  }
  if (placement.rotations.empty()) placement.rotations.emplace_back(0.0);
  placement.alignment = libnest2d::NfpPlacer::Config::Alignment::BOTTOM_LEFT;
  placement.starting_point = libnest2d::NfpPlacer::Config::Alignment::BOTTOM_LEFT;
  // The library would start a thread for every corner of every fit polygon, which costs far
  // more than the search it shares out.
  placement.parallel = false;
  // Each copy goes as low as it can, then as far left: what is left of a sheet is then one
  // band along its top, where the next copies fit. (The library's own aim, the sheet's centre,
  // leaves corners too small for the next copies.)
  const double height = static_cast<double>(bin.height());
  const double width = static_cast<double>(bin.width());
  const double bottom = static_cast<double>(bin.minCorner().Y);
  const double left = static_cast<double>(bin.minCorner().X);
  placement.object_function = [height, width, bottom, left](const libnest2d::Item& item) {
    const libnest2d::Box box = item.boundingBox();
    // Positions off the sheet score worse than any on it, so the search comes back inside.
    const double outside =
        std::max(0.0, left - static_cast<double>(box.minCorner().X)) +
        std::max(0.0, static_cast<double>(box.maxCorner().X) - (left + width)) +
        std::max(0.0, bottom - static_cast<double>(box.minCorner().Y)) +
        std::max(0.0, static_cast<double>(box.maxCorner().Y) - (bottom + height));
    const double item_top = static_cast<double>(box.maxCorner().Y);
    const double item_right = static_cast<double>(box.maxCorner().X);
    return (item_top - bottom) / height + 0.2 * (item_right - left) / width +
           10 * outside / std::min(width, height);
  };

  libnest2d::nfp::fit_polygon_cache().polygons.clear();
  libnest2d::opt::search_deadline() = deadline;
  bool stopped = false;
  libnest2d::_Nester<libnest2d::NfpPlacer, RecentFitSelection> nester(bin, spacing, placement);
  nester.stopCondition([&] {
    stopped = stopped || std::chrono::steady_clock::now() >= deadline;
    return stopped;
  });
  try {
    nester.execute(copies.begin(), copies.end());
  } catch (const std::exception&) {
    // Clipper refuses coordinates it cannot hold; the caller falls back on rectangles.
    return outcome;
  }

  outcome.complete = !stopped;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const libnest2d::Item& copy = copies[i];
    if (copy.binId() < 0) {
      outcome.complete = false;
      continue;
    }
    const auto bin_index = static_cast<std::size_t>(copy.binId());
    if (outcome.sheets.size() <= bin_index) outcome.sheets.resize(bin_index + 1);
    const double rotation = snapped_rotation(static_cast<double>(copy.rotation()), sheet.rotations);
    const double r = rotation * kPi / 180;
    const Point corner = corner_of[item_of[i]];
    const auto t = copy.translation();
    // p lands at R (p - corner) + t: R p + (t - R corner).
    const double x =
        static_cast<double>(t.X) / scale - (std::cos(r) * corner.x - std::sin(r) * corner.y);
    const double y =
        static_cast<double>(t.Y) / scale - (std::sin(r) * corner.x + std::cos(r) * corner.y);
    outcome.sheets[bin_index].placements.push_back({item_of[i], x, y, rotation});
  }
  // A bin opened and left empty (never in first-fit, but cheap to guard) is no sheet.
  std::erase_if(outcome.sheets, [](const NestedSheet& s) { return s.placements.empty(); });
  return outcome;
}

}  // namespace kerfwise
