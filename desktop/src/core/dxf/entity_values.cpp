#include "core/dxf/entity_values.h"

#include <cmath>
#include <limits>

#include "core/dxf/drawing_analysis.h"

namespace kerfwise::entity_values {

std::optional<double> first_number(const DxfEntity& entity, std::int32_t code) {
  for (const GroupPair& pair : entity.pairs) {
    if (pair.code != code) continue;
    const std::optional<double> value = parse_coordinate_value(pair.value);
    if (value && std::isfinite(*value)) return value;
    return std::nullopt;
  }
  return std::nullopt;
}

double number_or(const DxfEntity& entity, std::int32_t code, double fallback) {
  return first_number(entity, code).value_or(fallback);
}

int int_or(const DxfEntity& entity, std::int32_t code, int fallback) {
  const double value = number_or(entity, code, fallback);
  if (value < static_cast<double>(std::numeric_limits<int>::min()) ||
      value > static_cast<double>(std::numeric_limits<int>::max())) {
    return fallback;
  }
  return static_cast<int>(value);
}

std::optional<Point> first_point(const DxfEntity& entity, std::int32_t x_code) {
  const std::optional<double> x = first_number(entity, x_code);
  const std::optional<double> y = first_number(entity, x_code + 10);
  if (!x || !y) return std::nullopt;
  return Point{*x, *y};
}

double VertexRun::parse_x(std::string_view value) {
  return parse_coordinate_value(value).value_or(kNotANumber);
}

void VertexRun::note(const GroupPair& pair) {
  if (pair.code == x_code_ + 10) {
    pending_.at.y = parse_coordinate_value(pair.value).value_or(kNotANumber);
  } else if (pair.code == 42) {
    pending_.bulge = parse_coordinate_value(pair.value).value_or(0);
  }
}

bool VertexRun::complete() const {
  return std::isfinite(pending_.at.x) && std::isfinite(pending_.at.y) &&
         std::isfinite(pending_.bulge);
}

std::vector<Vertex> vertex_list(const DxfEntity& entity, std::int32_t x_code) {
  std::vector<Vertex> vertices;
  VertexRun run(x_code);
  const auto done = [&](const Vertex& v) { vertices.push_back(v); };
  for (const GroupPair& pair : entity.pairs) run.take(pair, done);
  run.finish(done);
  return vertices;
}

std::vector<double> all_numbers(const DxfEntity& entity, std::int32_t code) {
  std::vector<double> values;
  for (const GroupPair& pair : entity.pairs) {
    if (pair.code != code) continue;
    const std::optional<double> value = parse_coordinate_value(pair.value);
    if (value && std::isfinite(*value)) values.push_back(*value);
  }
  return values;
}

}  // namespace kerfwise::entity_values
