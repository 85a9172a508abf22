// libnest2d as the nester uses it: the Clipper backend, standard threads, and a small local
// optimizer of its own in place of NLopt, which the library would otherwise need for the
// no-fit-polygon placer's search along each fit polygon's edges. Included by nester.cpp only.
#pragma once

#define LIBNEST2D_GEOMETRIES_clipper
#define LIBNEST2D_THREADING_std

#include <algorithm>
#include <array>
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
    while (evaluations < most && step > 1e-6) {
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

#include <libnest2d/libnest2d.hpp>
