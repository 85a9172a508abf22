#include "core/dxf/drawing_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "core/dxf/dxf_number.h"
#include "core/text/ascii.h"
#include "core/text/unicode_white_space.h"

namespace kerfwise {
namespace {

const CoordinateCodes kUntranslatable{false, {}, {}};

void normalize_into(std::string& out, std::string_view raw_type) {
  const std::string_view trimmed = trim_white_space(raw_type);
  out.assign(trimmed);
  for (char& c : out) c = ascii_upper(c);
}

// Extra extent rule of a type beyond its coordinate codes.
enum class ExtraRule { none, circle, major_axis_circle };

ExtraRule extra_rule_of(geometry::EntityKind kind) {
  if (kind == geometry::EntityKind::arc || kind == geometry::EntityKind::circle) {
    return ExtraRule::circle;
  }
  if (kind == geometry::EntityKind::ellipse) return ExtraRule::major_axis_circle;
  return ExtraRule::none;
}

class Extents {
 public:
  void include_x(double x) {
    found_ = true;
    if (x < min_x_) min_x_ = x;
    if (x > max_x_) max_x_ = x;
  }
  void include_y(double y) {
    found_ = true;
    if (y < min_y_) min_y_ = y;
    if (y > max_y_) max_y_ = y;
  }
  void include_square(double centre_x, double centre_y, double half_side) {
    include_x(centre_x - half_side);
    include_x(centre_x + half_side);
    include_y(centre_y - half_side);
    include_y(centre_y + half_side);
  }

  // Found, and every corner and both sizes finite: a box that copies can be laid out from.
  bool usable() const {
    return found_ && std::isfinite(min_x_) && std::isfinite(max_x_) && std::isfinite(min_y_) &&
           std::isfinite(max_y_) && std::isfinite(max_x_ - min_x_) &&
           std::isfinite(max_y_ - min_y_);
  }

  void store_into(DrawingFindings& result) const {
    if (!usable()) return;  // the result's extents stay 0
    result.min_x = min_x_;
    result.min_y = min_y_;
    result.max_x = max_x_;
    result.max_y = max_y_;
  }

 private:
  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  bool found_ = false;
  double min_x_ = kInfinity;
  double min_y_ = kInfinity;
  double max_x_ = -kInfinity;
  double max_y_ = -kInfinity;
};

// The first value of each code an extra extent rule reads.
struct RuleValues {
  std::optional<std::string_view> v10, v20, v40, v11, v21;

  void note(const GroupPair& pair) {
    switch (pair.code) {
      case 10:
        if (!v10) v10 = pair.value;
        break;
      case 20:
        if (!v20) v20 = pair.value;
        break;
      case 40:
        if (!v40) v40 = pair.value;
        break;
      case 11:
        if (!v11) v11 = pair.value;
        break;
      case 21:
        if (!v21) v21 = pair.value;
        break;
      default:
        break;
    }
  }
};

std::optional<double> parse_optional(const std::optional<std::string_view>& value) {
  if (!value) return std::nullopt;
  return parse_coordinate_value(*value);
}

void apply_extra_rule(ExtraRule rule, const RuleValues& values, Extents& extents) {
  const std::optional<double> cx = parse_optional(values.v10);
  const std::optional<double> cy = parse_optional(values.v20);
  if (!cx || !cy) return;
  if (rule == ExtraRule::circle) {
    const std::optional<double> radius = parse_optional(values.v40);
    if (radius) extents.include_square(*cx, *cy, std::fabs(*radius));
  } else if (rule == ExtraRule::major_axis_circle) {
    const std::optional<double> ax = parse_optional(values.v11);
    const std::optional<double> ay = parse_optional(values.v21);
    if (ax && ay) extents.include_square(*cx, *cy, std::sqrt(*ax * *ax + *ay * *ay));
  }
}

std::string untranslatable_warning(const std::set<std::string, std::less<>>& names) {
  std::string warning = "Part Library v1 cannot safely translate these DXF entity types yet: ";
  bool first = true;
  for (const std::string& name : names) {
    if (!first) warning += ", ";
    warning += name;
    first = false;
  }
  warning +=
      ". Re-save/explode the part to basic lines, arcs, circles, polylines, ellipses, or "
      "splines.";
  return warning;
}

}  // namespace

const CoordinateCodes& coordinate_codes(std::string_view normalized_type) {
  return geometry::entity_type(normalized_type).moved;
}

std::string normalize_entity_type(std::string_view raw_type) {
  std::string out;
  normalize_into(out, raw_type);
  return out;
}

std::optional<double> parse_coordinate_value(std::string_view value) {
  return parse_dxf_number(trim_white_space(value));
}

std::string far_coordinate_text(const FarCoordinate& far) {
  std::string text = "The " + far.type;
  if (far.entity > 0) text += " at entity " + std::to_string(far.entity);
  text += " has a coordinate of ";
  text += far.value;
  text += ", beyond the largest a part drawing may use (1e12).";
  return text;
}

std::string_view units_name(std::optional<std::int32_t> insunits) {
  if (!insunits) return "";
  switch (*insunits) {
    case 1:
      return "in";
    case 2:
      return "ft";
    case 4:
      return "mm";
    case 5:
      return "cm";
    case 6:
      return "m";
    default:
      return "";
  }
}

// Measures entities one after the other and gathers the findings; the same steps serve the
// analysis that keeps the entity list and the one that does not.
class EntityMeasure {
 public:
  // Measures one entity and answers its row of the coordinate-group table.
  const CoordinateCodes* measure(const DxfEntity& entity) {
    start(entity.raw_type());
    for (const GroupPair& pair : entity.pairs) take(pair);
    end();
    return open_->codes;
  }

  // The same one pair at a time: the entity's type, each of its pairs, its end.
  void start(std::string_view raw_type) {
    ++entity_count_;
    open_ = &type_of(raw_type);
    rule_values_ = {};
  }
  void take(const GroupPair& pair) {
    const KnownType& type = *open_;
    if (type.blank) return;
    const CoordinateCodes& codes = *type.codes;
    if (codes.is_x(pair.code)) {
      if (const std::optional<double> x = parse_coordinate_value(pair.value)) {
        extents_.include_x(*x);
        check_bound(type, *x, pair.value);
      }
    } else if (codes.is_y(pair.code)) {
      if (const std::optional<double> y = parse_coordinate_value(pair.value)) {
        extents_.include_y(*y);
        check_bound(type, *y, pair.value);
      }
    }
    if (type.rule != ExtraRule::none) rule_values_.note(pair);
  }
  void end() {
    const KnownType& type = *open_;
    if (!type.blank && type.rule != ExtraRule::none) {
      apply_extra_rule(type.rule, rule_values_, extents_);
    }
  }

  void finish(DrawingFindings& out, std::optional<std::int32_t> insunits) const {
    out.entity_count = entity_count_;
    out.entity_types.assign(all_types_.begin(), all_types_.end());
    if (!untranslatable_types_.empty()) {
      out.warnings.push_back(untranslatable_warning(untranslatable_types_));
    }
    if (!extents_.usable()) out.warnings.emplace_back(kNoBoundingBoxWarning);
    extents_.store_into(out);
    out.supported = untranslatable_types_.empty() && extents_.usable();
    out.units = units_name(insunits);
    out.far_coordinate = far_;
  }

 private:
  // What a type line means, remembered by its raw text.
  struct KnownType {
    std::string raw;
    std::string name;  // normalised
    const CoordinateCodes* codes = &kUntranslatable;
    ExtraRule rule = ExtraRule::none;
    bool blank = true;
  };

  // Drawings repeat a few type lines many times, so each distinct raw line is normalised and
  // looked up once; a drawing with very many spellings only stops adding to the memory.
  const KnownType& type_of(std::string_view raw) {
    for (const KnownType& known : known_types_) {
      if (known.raw == raw) return known;
    }
    KnownType& known =
        known_types_.size() < kRememberedTypes ? known_types_.emplace_back() : spare_type_;
    known.raw.assign(raw);
    normalize_into(type_, raw);
    known.blank = type_.empty();
    known.name = type_;
    const geometry::EntityType& row = geometry::entity_type(type_);
    known.codes = known.blank ? &kUntranslatable : &row.moved;
    known.rule = extra_rule_of(row.kind);
    if (!known.blank && all_types_.find(type_) == all_types_.end()) {
      all_types_.insert(type_);
      if (!known.codes->known) untranslatable_types_.insert(type_);
    }
    return known;
  }

  // Notes the first coordinate too far out to be laid out or written (an infinite one too; one
  // that is not a number measures nothing and is not counted).
  void check_bound(const KnownType& type, double value, std::string_view text) {
    if (far_ || !(std::fabs(value) > kCoordinateBound)) return;
    far_ = FarCoordinate{type.name, entity_count_, std::string(trim_white_space(text))};
  }

  static constexpr std::size_t kRememberedTypes = 32;
  std::vector<KnownType> known_types_;
  KnownType spare_type_;
  std::set<std::string, std::less<>> all_types_;
  std::set<std::string, std::less<>> untranslatable_types_;
  Extents extents_;
  std::size_t entity_count_ = 0;
  std::optional<FarCoordinate> far_;
  // The entity being measured. Type lines are remembered by value and a spare takes the rest,
  // so the pointer stays valid until the next start.
  const KnownType* open_ = nullptr;
  RuleValues rule_values_;
  std::string type_;
};

FindingsMeasure::FindingsMeasure() : measure_(std::make_unique<EntityMeasure>()) {}
FindingsMeasure::~FindingsMeasure() = default;
FindingsMeasure::FindingsMeasure(const FindingsMeasure& other)
    : measure_(std::make_unique<EntityMeasure>(*other.measure_)) {}
FindingsMeasure& FindingsMeasure::operator=(const FindingsMeasure& other) {
  *measure_ = *other.measure_;
  return *this;
}
void FindingsMeasure::entity(const DxfEntity& entity) { measure_->measure(entity); }
void FindingsMeasure::start(std::string_view raw_type) { measure_->start(raw_type); }
void FindingsMeasure::take(const GroupPair& pair) { measure_->take(pair); }
void FindingsMeasure::end() { measure_->end(); }
DrawingFindings FindingsMeasure::finish(std::optional<std::int32_t> insunits) const {
  DrawingFindings findings;
  measure_->finish(findings, insunits);
  return findings;
}

namespace {

// The first pair of an entity is its code-0 pair, which holds its type.
class MeasuringSink : public DxfPairSink {
 public:
  void entity_pair(const GroupPair& pair) override {
    if (first_) measure.start(pair.value);
    first_ = false;
    measure.take(pair);
  }
  void entity_end() override {
    measure.end();
    first_ = true;
  }
  EntityMeasure measure;

 private:
  bool first_ = true;
};

}  // namespace

Expected<DrawingAnalysis> analyze_part_drawing(std::string_view text) {
  Expected<DxfDrawing> read = read_dxf(text);
  if (!read) return fail(read.error());

  DrawingAnalysis result;
  result.drawing = std::move(read).value();
  const std::vector<DxfEntity>& entities = result.drawing.entities;
  result.entity_codes.reserve(entities.size());
  EntityMeasure measure;
  for (const DxfEntity& entity : entities) result.entity_codes.push_back(measure.measure(entity));
  measure.finish(result, result.drawing.insunits);
  return result;
}

Expected<DrawingFindings> find_in_part_drawing(std::string_view text) {
  MeasuringSink sink;
  const Expected<DxfSectionFacts> facts = read_dxf_entity_pairs(text, sink);
  if (!facts) return fail(facts.error());
  DrawingFindings findings;
  sink.measure.finish(findings, facts->insunits);
  return findings;
}

Expected<AnalysedDrawing> analyze_owned_part_drawing(std::string text) {
  auto owned = std::make_unique<const std::string>(std::move(text));
  Expected<DrawingAnalysis> analysis = analyze_part_drawing(*owned);
  if (!analysis) return fail(analysis.error());
  return AnalysedDrawing{std::move(owned), std::move(analysis).value()};
}

}  // namespace kerfwise
