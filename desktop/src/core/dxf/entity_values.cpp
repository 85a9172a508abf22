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

std::vector<Vertex> vertex_list(const DxfEntity& entity, std::int32_t x_code) {
  std::vector<Vertex> vertices;
  bool open = false;
  for (const GroupPair& pair : entity.pairs) {
    if (pair.code == x_code) {
      vertices.push_back({{parse_coordinate_value(pair.value).value_or(NAN), NAN}, 0});
      open = true;
    } else if (pair.code == x_code + 10 && open) {
      vertices.back().at.y = parse_coordinate_value(pair.value).value_or(NAN);
    } else if (pair.code == 42 && open) {
      vertices.back().bulge = parse_coordinate_value(pair.value).value_or(0);
    }
  }
  std::erase_if(vertices, [](const Vertex& v) {
    return !std::isfinite(v.at.x) || !std::isfinite(v.at.y) || !std::isfinite(v.bulge);
  });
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

Point de_boor(int degree, const std::vector<double>& knots, const std::vector<Point>& control,
              const std::vector<double>& weights, double t) {
  const int n = static_cast<int>(control.size());
  int span = degree;
  while (span < n - 1 && t >= knots[static_cast<std::size_t>(span) + 1]) ++span;
  struct Weighted {
    double x, y, w;
  };
  std::vector<Weighted> d;
  for (int j = 0; j <= degree; ++j) {
    const auto index = static_cast<std::size_t>(span - degree + j);
    const double w = weights.size() == control.size() ? weights[index] : 1.0;
    d.push_back({control[index].x * w, control[index].y * w, w});
  }
  for (int r = 1; r <= degree; ++r) {
    for (int j = degree; j >= r; --j) {
      const auto i = static_cast<std::size_t>(span - degree + j);
      const double left = knots[i];
      const double right =
          knots[i + static_cast<std::size_t>(degree) + 1 - static_cast<std::size_t>(r)];
      const double alpha = right == left ? 0 : (t - left) / (right - left);
      const auto k = static_cast<std::size_t>(j);
      d[k] = {(1 - alpha) * d[k - 1].x + alpha * d[k].x, (1 - alpha) * d[k - 1].y + alpha * d[k].y,
              (1 - alpha) * d[k - 1].w + alpha * d[k].w};
    }
  }
  const Weighted& p = d[static_cast<std::size_t>(degree)];
  return p.w == 0 ? Point{p.x, p.y} : Point{p.x / p.w, p.y / p.w};
}

}  // namespace kerfwise::entity_values
