// libnest2d as the nester uses it: the Clipper backend; its parallel loops run in order (the
// OpenMP form, built without OpenMP: the standard form starts a thread per loop step, which
// costs more than it shares out); a small local optimizer in place of NLopt, which the library
// would otherwise need for the no-fit-polygon placer's search along each fit polygon's edges;
// and fit polygons of concave outlines, which the library leaves to its user (its own are right
// for convex outlines only), made with Clipper's Minkowski sum. Included by nester.cpp only.
#pragma once

#define LIBNEST2D_GEOMETRIES_clipper
#define LIBNEST2D_THREADING_omp

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <libnest2d/optimizer.hpp>
#include <tuple>

namespace libnest2d {

// Under C++20 the library's comparisons of Radians with Degrees, turned around, make
// `Radians != Radians` ambiguous; this one is an exact match.
inline bool operator==(const Radians& a, const Radians& b) {
  return static_cast<double>(a) == static_cast<double>(b);
}
inline bool operator!=(const Radians& a, const Radians& b) { return !(a == b); }

}  // namespace libnest2d

namespace libnest2d::opt {

// When the nest must end: past it the search along fit polygon edges stops at its start (a
// corner of the fit polygon, a valid place), so one copy cannot run far past the deadline.
inline std::chrono::steady_clock::time_point& search_deadline() {
  thread_local std::chrono::steady_clock::time_point deadline =
      std::chrono::steady_clock::time_point::max();
  return deadline;
}

// A compass search inside the bounds from the initial values: tries a step each way along
// every axis, moves to the better point, halves the step when none is better. The placer
// starts it at every corner of a fit polygon, so a local search is all it needs.
class CompassOptimizer : public Optimizer<CompassOptimizer> {
  friend class Optimizer<CompassOptimizer>;

 public:
  explicit CompassOptimizer(const StopCriteria& criteria = {}) : Optimizer(criteria) {}

 private:
  static constexpr unsigned kMostEvaluations = 24;

  template <class Func, class... Args>
  Result<Args...> optimize(Func&& func, std::tuple<Args...> initvals, Bound<Args>... bounds) {
    constexpr std::size_t n = sizeof...(Args);
    std::array<double, n> x{};
    std::array<double, n> low{};
    std::array<double, n> high{};
    {
      std::size_t i = 0;
      std::apply([&](auto... v) { ((x[i++] = static_cast<double>(v)), ...); }, initvals);
      i = 0;
      ((low[i] = static_cast<double>(bounds.min()), high[i] = static_cast<double>(bounds.max()),
        ++i),
       ...);
    }
    const double sign = this->dir_ == OptDir::MIN ? 1 : -1;
    const auto score_at = [&](const std::array<double, n>& at) {
      return sign * call(func, at, std::index_sequence_for<Args...>{});
    };
    double best = score_at(x);
    unsigned evaluations = 1;
    const unsigned most = this->stopcr_.max_iterations > 0
                              ? std::min(this->stopcr_.max_iterations, kMostEvaluations)
                              : kMostEvaluations;
    double step = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double span = high[i] - low[i];
      step = std::max(step, std::isfinite(span) ? span / 16 : 1.0);
    }
    Result<Args...> result;
    result.resultcode = SUCCESS;
    const bool late = std::chrono::steady_clock::now() >= search_deadline();
    while (!late && evaluations < most && step > 1e-6) {
      if (this->stopcr_.stop_condition()) {
        result.resultcode = FORCED_STOP;
        break;
      }
      bool moved = false;
      for (std::size_t i = 0; i < n && evaluations < most && !moved; ++i) {
        for (const double direction : {1.0, -1.0}) {
          std::array<double, n> trial = x;
          trial[i] = std::clamp(x[i] + direction * step, low[i], high[i]);
          if (trial[i] == x[i]) continue;
          const double score = score_at(trial);
          ++evaluations;
          if (score < best) {
            best = score;
            x = trial;
            moved = true;
            break;
          }
          if (evaluations >= most) break;
        }
      }
      if (!moved) step /= 2;
    }
    result.optimum = to_tuple<Args...>(x, std::index_sequence_for<Args...>{});
    result.score = sign * best;
    return result;
  }

  template <class Func, std::size_t N, std::size_t... I>
  static double call(Func& func, const std::array<double, N>& at, std::index_sequence<I...>) {
    return func(at[I]...);
  }

  template <class... Args, std::size_t N, std::size_t... I>
  static std::tuple<Args...> to_tuple(const std::array<double, N>& at, std::index_sequence<I...>) {
    return std::tuple<Args...>(static_cast<Args>(at[I])...);
  }
};

template <>
struct OptimizerSubclass<Method::L_SUBPLEX> {
  using Type = CompassOptimizer;
};

}  // namespace libnest2d::opt

#include <cstring>
#include <libnest2d/backends/clipper/geometries.hpp>
#include <string>
#include <unordered_map>

namespace libnest2d::nfp {

// The fit polygons of the outlines of one nest, by the two outlines' shapes (their points from
// their first): a copy's fit polygon against another is the same wherever the two lie.
struct FitPolygonCache {
  std::unordered_map<std::string, PolygonImpl> polygons;
};

inline FitPolygonCache& fit_polygon_cache() {
  thread_local FitPolygonCache cache;
  return cache;
}

inline void append_shape_key(std::string& key, const ClipperLib::Path& path) {
  const ClipperLib::IntPoint first = path.empty() ? ClipperLib::IntPoint() : path.front();
  const std::size_t count = path.size();
  key.append(reinterpret_cast<const char*>(&count), sizeof count);
  for (const ClipperLib::IntPoint& p : path) {
    const ClipperLib::cInt d[2] = {p.X - first.X, p.Y - first.Y};
    key.append(reinterpret_cast<const char*>(d), sizeof d);
  }
}

// The fit polygon of `orbiter` around `stationary`: where the orbiter's reference vertex (its
// rightmost top vertex) may go so that the two touch. It is the outer contour of the Minkowski
// sum of the stationary outline and the orbiter reflected, moved by that vertex; enclosed
// pockets (holes of the sum) are left out, as parts never go inside others.
inline NfpResult<PolygonImpl> concave_fit_polygon(const PolygonImpl& stationary,
                                                  const PolygonImpl& orbiter) {
  const ClipperLib::Path& s = stationary.Contour;
  const ClipperLib::Path& o = orbiter.Contour;
  const ClipperLib::IntPoint s0 = s.front();
  const ClipperLib::IntPoint o0 = o.front();
  std::string key;
  append_shape_key(key, s);
  append_shape_key(key, o);
  FitPolygonCache& cache = fit_polygon_cache();
  auto found = cache.polygons.find(key);
  if (found == cache.polygons.end()) {
    // Both from their first points: (S - s0) + (o0 - O).
    ClipperLib::Path base;
    for (const ClipperLib::IntPoint& p : s) base.emplace_back(p.X - s0.X, p.Y - s0.Y);
    ClipperLib::Path reflected;
    for (const ClipperLib::IntPoint& p : o) reflected.emplace_back(o0.X - p.X, o0.Y - p.Y);
    ClipperLib::Paths sum;
    ClipperLib::MinkowskiSum(reflected, base, sum, true);
    // The swept band covers the stationary outline's edges; the outline itself (moved by the
    // reflected orbiter's first point, the origin) fills its inside.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(sum, ClipperLib::ptSubject, true);
    clipper.AddPath(base, ClipperLib::ptClip, true);
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    ClipperLib::Path outer;
    double largest = 0;
    for (const ClipperLib::Path& path : united) {
      const double area = std::fabs(ClipperLib::Area(path));
      if (area > largest) {
        largest = area;
        outer = path;
      }
    }
    // The library's contours run clockwise and repeat their first point.
    if (ClipperLib::Orientation(outer)) std::reverse(outer.begin(), outer.end());
    if (!outer.empty()) outer.push_back(outer.front());
    PolygonImpl fit;
    fit.Contour = std::move(outer);
    found = cache.polygons.emplace(std::move(key), std::move(fit)).first;
  }
  // Touching moves t of the orbiter are S - O = the cached sum + (s0 - o0); its reference
  // vertex then lies at t plus where it is now.
  const PointImpl reference = rightmostUpVertex(orbiter);
  const ClipperLib::cInt dx = s0.X - o0.X + reference.X;
  const ClipperLib::cInt dy = s0.Y - o0.Y + reference.Y;
  NfpResult<PolygonImpl> result{found->second, PointImpl()};
  for (ClipperLib::IntPoint& p : result.first.Contour) {
    p.X += dx;
    p.Y += dy;
  }
  // The placer moves a fit polygon by its reference point's distance from this one: the
  // polygon is already where it belongs.
  result.second = reference + rightmostUpVertex(stationary) - leftmostDownVertex(orbiter);
  return result;
}

template <>
struct MaxNfpLevel<PolygonImpl> {
  static const BP2D_CONSTEXPR NfpLevel value = NfpLevel::BOTH_CONCAVE;
};

template <>
struct NfpImpl<PolygonImpl, NfpLevel::ONE_CONVEX> {
  NfpResult<PolygonImpl> operator()(const PolygonImpl& sh, const PolygonImpl& other) {
    return concave_fit_polygon(sh, other);
  }
};

template <>
struct NfpImpl<PolygonImpl, NfpLevel::BOTH_CONCAVE> {
  NfpResult<PolygonImpl> operator()(const PolygonImpl& sh, const PolygonImpl& other) {
    return concave_fit_polygon(sh, other);
  }
};

}  // namespace libnest2d::nfp

#include <libnest2d/libnest2d.hpp>
