// Numbers and points read out of one entity's group pairs, shared by the entity decoder and the
// preparing of drawings. A value that is not a finite number counts as absent everywhere.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/dxf/dxf_reader.h"

namespace kerfwise::entity_values {

struct Point {
  double x = 0;
  double y = 0;
};

// A polyline vertex (or control or fit point) with the bulge that may follow it.
struct Vertex {
  Point at;
  double bulge = 0;
};

// The first pair of `code`, when it holds a finite number.
std::optional<double> first_number(const DxfEntity& entity, std::int32_t code);
double number_or(const DxfEntity& entity, std::int32_t code, double fallback);
// A whole-number group (flags, a degree, an attachment point) as an int. A value no int can
// hold counts as absent: converting it would be undefined.
int int_or(const DxfEntity& entity, std::int32_t code, int fallback);
// The point of `x_code` and `x_code + 10`.
std::optional<Point> first_point(const DxfEntity& entity, std::int32_t x_code);
// Points written as runs of x then y pairs of one code, each with the bulge that may follow it.
std::vector<Vertex> vertex_list(const DxfEntity& entity, std::int32_t x_code);

// The same read pair by pair: each vertex goes to `done` once the next one starts (or at
// `finish`), when all its numbers are finite.
class VertexRun {
 public:
  explicit VertexRun(std::int32_t x_code) : x_code_(x_code) {}

  template <class Done>
  void take(const GroupPair& pair, Done&& done) {
    if (pair.code == x_code_) {
      finish(done);
      pending_ = Vertex{{parse_x(pair.value), kNotANumber}, 0};
      open_ = true;
    } else if (open_) {
      note(pair);
    }
  }
  template <class Done>
  void finish(Done&& done) {
    if (open_ && complete()) done(pending_);
    open_ = false;
  }

 private:
  static constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
  static double parse_x(std::string_view value);
  void note(const GroupPair& pair);
  bool complete() const;

  std::int32_t x_code_;
  Vertex pending_;
  bool open_ = false;
};
// Every finite number of `code`, in file order.
std::vector<double> all_numbers(const DxfEntity& entity, std::int32_t code);

}  // namespace kerfwise::entity_values
