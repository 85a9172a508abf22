#include "core/dxf/drawing_preparation.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/dxf/entity_geometry.h"
#include "core/dxf/entity_values.h"
#include "core/dxf/true_extents.h"
#include "core/text/ascii.h"
#include "core/text/unicode_white_space.h"

namespace kerfwise {
namespace {

constexpr int kMaxBlockDepth = 16;
// Entities visited while exploding one drawing: arrays of arrays of blocks that write little
// (empty blocks, annotation only) must still end quickly.
constexpr std::size_t kMaxExplodeSteps = 4'000'000;
// Copies one INSERT's array may make.
constexpr double kMaxArrayCopies = 1'000'000;

// A whole number with its thousands grouped: "1,001,000".
std::string grouped(double count) {
  if (!(count < 1e18)) return "more than 1,000,000,000,000,000,000";
  const std::string digits = std::to_string(static_cast<std::uint64_t>(std::max(count, 0.0)));
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Types a job never needs: what they show is for people reading the drawing, not for the router.
constexpr std::array<std::string_view, 16> kAnnotationTypes{
    "HATCH",      "DIMENSION",   "ARC_DIMENSION", "LARGE_RADIAL_DIMENSION",
    "LEADER",     "MULTILEADER", "MLEADER",       "VIEWPORT",
    "ATTRIB",     "ATTDEF",      "IMAGE",         "WIPEOUT",
    "ACAD_TABLE", "PDFUNDERLAY", "DWFUNDERLAY",   "DGNUNDERLAY"};

bool is_annotation(std::string_view type) {
  return std::find(kAnnotationTypes.begin(), kAnnotationTypes.end(), type) !=
         kAnnotationTypes.end();
}

using entity_values::number_or;
using entity_values::Point;

// A plane affine map: p -> M p + t, M = [a b; c d].
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Point apply(Point p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  Point turn(Point v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
  double det() const { return a * d - b * c; }
  double scale() const { return std::sqrt(std::fabs(det())); }
  // Degrees the X axis turns by.
  double rotation_degrees() const { return std::atan2(c, a) * 180 / kPi; }
  bool mirrors() const { return det() < 0; }
  // A circle stays a circle: columns of equal length, at right angles.
  bool keeps_circles() const {
    const double n1 = a * a + c * c;
    const double n2 = b * b + d * d;
    const double tolerance = 1e-9 * std::max(n1, n2);
    return std::fabs(n1 - n2) <= tolerance && std::fabs(a * b + c * d) <= tolerance && n1 > 0;
  }

  // This map after `inner` (first inner, then this).
  Transform after(const Transform& inner) const {
    Transform r;
    r.a = a * inner.a + b * inner.c;
    r.b = a * inner.b + b * inner.d;
    r.c = c * inner.a + d * inner.c;
    r.d = c * inner.b + d * inner.d;
    const Point t = apply({inner.tx, inner.ty});
    r.tx = t.x;
    r.ty = t.y;
    return r;
  }
};

Transform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
Transform rotation(double degrees) {
  const double r = degrees * kPi / 180;
  return {std::cos(r), -std::sin(r), std::sin(r), std::cos(r), 0, 0};
}
Transform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
// Object coordinates of an entity extruded along -Z: X runs the other way.
const Transform kMirrorX{-1, 0, 0, 1, 0, 0};

std::string_view first_value(const DxfEntity& entity, std::int32_t code) {
  for (const GroupPair& pair : entity.pairs) {
    if (pair.code == code) return trim_white_space(pair.value);
  }
  return {};
}

bool extruded_down(const DxfEntity& entity) { return geometry::extrusion_of(entity).down(); }

std::string upper(std::string_view text) {
  std::string out(trim_white_space(text));
  for (char& c : out) c = ascii_upper(c);
  return out;
}

void append_number(std::string& out, double value) {
  std::array<char, 64> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

void write_pair(std::string& out, std::int32_t code, std::string_view value) {
  out += std::to_string(code);
  out += '\n';
  out += value;
  out += '\n';
}

void write_number(std::string& out, std::int32_t code, double value) {
  out += std::to_string(code);
  out += '\n';
  append_number(out, value);
  out += '\n';
}

// Every pair of the whole text (values trimmed at the end, as the reader has them), for the
// sections the reader does not keep. The text has passed the reader, so every code parses.
std::vector<GroupPair> pair_whole_text(std::string_view text) {
  std::vector<GroupPair> pairs;
  std::size_t at = 0;
  const auto next_line = [&](std::string_view& line) {
    if (at > text.size()) return false;
    std::size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    line = text.substr(at, end - at);
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    at = end + 1;
    return true;
  };
  std::string_view code_line;
  while (next_line(code_line)) {
    const std::string_view code_text = trim_white_space(code_line);
    if (at > text.size()) break;  // the last line is never a code
    if (code_text.empty()) continue;
    std::int32_t code = 0;
    std::string_view digits = code_text;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::from_chars(digits.data(), digits.data() + digits.size(), code);
    std::string_view value;
    if (!next_line(value)) break;
    pairs.push_back({code, trim_white_space_end(value)});
  }
  return pairs;
}

struct Block {
  std::string name;  // as written
  Point base;
  std::vector<DxfEntity> entities;
};

using Blocks = std::map<std::string, Block, std::less<>>;

// The block definitions of the BLOCKS section, by upper-cased name.
Blocks read_blocks(const std::vector<GroupPair>& pairs) {
  Blocks blocks;
  bool name_expected = false;
  bool in_blocks = false;
  Block* open = nullptr;
  std::size_t i = 0;
  while (i < pairs.size()) {
    const GroupPair& pair = pairs[i];
    if (pair.code == 2 && name_expected) {
      in_blocks = upper(pair.value) == "BLOCKS";
      name_expected = false;
      ++i;
      continue;
    }
    if (pair.code != 0) {
      ++i;
      continue;
    }
    const std::string type = upper(pair.value);
    std::size_t end = i + 1;
    while (end < pairs.size() && pairs[end].code != 0) ++end;
    const DxfEntity entity{std::span(pairs).subspan(i, end - i)};
    if (type == "SECTION") {
      name_expected = true;
      in_blocks = false;
      open = nullptr;
      end = i + 1;  // the name pair follows
    } else if (in_blocks && type == "BLOCK") {
      Block& block = blocks[upper(first_value(entity, 2))];
      block = Block{std::string(first_value(entity, 2)),
                    {number_or(entity, 10, 0), number_or(entity, 20, 0)},
                    {}};
      open = &block;
    } else if (in_blocks && type == "ENDBLK") {
      open = nullptr;
    } else if (open && in_blocks) {
      open->entities.push_back(entity);
    }
    i = end;
  }
  return blocks;
}

// How one entity type's pairs change under a map.
struct Rewrite {
  std::vector<std::int32_t> points;   // X codes of points (Y = X + 10)
  std::vector<std::int32_t> vectors;  // X codes of directions
  std::vector<std::int32_t> lengths;  // scaled by the map's scale
  std::map<std::int32_t, double> replaced;
  bool negate_bulges = false;
  bool needs_circles_kept = false;
};

class Preparer {
 public:
  explicit Preparer(Blocks blocks) : blocks_(std::move(blocks)) {}

  void top_level(const std::vector<DxfEntity>& entities) {
    bool in_attributes = false;
    std::optional<Transform> polyline_map;
    for (const DxfEntity& entity : entities) {
      const std::string type = upper(entity.raw_type());
      // An INSERT's attributes and the SEQEND closing them go with the INSERT.
      if (in_attributes) {
        if (type == "ATTRIB") {
          note_left_out(type);
          continue;
        }
        in_attributes = false;
        if (type == "SEQEND") continue;
      }
      if (type == "VERTEX" || type == "SEQEND") {
        if (polyline_map) {
          write_entity(entity, type, *polyline_map, "");
        } else {
          write_verbatim(entity);
        }
        if (type == "SEQEND") polyline_map.reset();
        continue;
      }
      polyline_map.reset();
      if (type == "INSERT") {
        in_attributes = number_or(entity, 66, 0) == 1;
        explode_or_keep(entity);
      } else if (is_annotation(type)) {
        note_left_out(type);
      } else if (extruded_down(entity)) {
        // A type that cannot be mirrored stays as stored, keeping the drawing unsupported.
        if (!write_entity(entity, type, kMirrorX, "")) write_verbatim(entity);
        if (type == "POLYLINE") polyline_map = kMirrorX;
      } else {
        write_verbatim(entity);
      }
    }
  }

  std::string take_text() { return std::move(out_); }

  // Why each INSERT kept was not exploded, each reason once, in the order met.
  const std::vector<std::string>& refusals() const { return refusals_; }

  // "Left out of jobs: HATCH ×3, DIMENSION ×2", or nothing.
  std::optional<std::string> left_out_warning() const {
    if (left_out_.empty()) return std::nullopt;
    std::string warning = "Left out of jobs: ";
    for (std::size_t i = 0; i < left_out_.size(); ++i) {
      if (i > 0) warning += ", ";
      warning += left_out_[i].first + " \u00d7" + std::to_string(left_out_[i].second);
    }
    return warning;
  }

 private:
  void note_left_out(const std::string& type) {
    for (auto& [name, count] : left_out_) {
      if (name == type) {
        ++count;
        return;
      }
    }
    left_out_.emplace_back(type, 1);
  }

  void write_verbatim(const DxfEntity& entity) {
    for (const GroupPair& pair : entity.pairs) write_pair(out_, pair.code, pair.value);
  }

  // Explodes the INSERT in place; when it cannot be (a missing or endless block, a shape the
  // map would distort, too much text), the INSERT stays and keeps the drawing unsupported.
  void explode_or_keep(const DxfEntity& insert) {
    const std::size_t mark = out_.size();
    const auto counts = left_out_;
    refusal_.clear();
    if (!explode(insert, Transform{}, "", 0)) {
      out_.resize(mark);
      left_out_ = counts;
      write_verbatim(insert);
      assert(!refusal_.empty() && "every refusal to explode says why");
      if (std::find(refusals_.begin(), refusals_.end(), refusal_) == refusals_.end()) {
        refusals_.push_back(refusal_);
      }
    }
    open_blocks_.clear();
  }

  static std::string about_block(std::string_view name, const std::string& what) {
    std::string text = "Block \"";
    text.append(name);
    text += "\" ";
    text += what;
    return text;
  }

  // Notes why exploding stops; the innermost reason is the one the shop can act on.
  bool refuse(std::string reason) {
    if (refusal_.empty()) refusal_ = std::move(reason);
    return false;
  }

  bool explode(const DxfEntity& insert, const Transform& outer, std::string_view outer_layer,
               int depth) {
    const std::string_view name = first_value(insert, 2);
    const std::string key = upper(name);
    if (std::find(open_blocks_.begin(), open_blocks_.end(), key) != open_blocks_.end()) {
      return refuse(about_block(name, "inserts itself"));
    }
    if (depth >= kMaxBlockDepth) {
      return refuse(about_block(
          name, "is nested more than " + std::to_string(kMaxBlockDepth) + " blocks deep"));
    }
    const auto found = blocks_.find(key);
    if (found == blocks_.end()) {
      return refuse(about_block(name, "is not defined"));
    }
    const Block& block = found->second;
    std::string_view layer = first_value(insert, 8);
    if (layer == "0" && !outer_layer.empty()) layer = outer_layer;

    const Point at{number_or(insert, 10, 0), number_or(insert, 20, 0)};
    const double sx = number_or(insert, 41, 1);
    const double sy = number_or(insert, 42, 1);
    const double angle = number_or(insert, 50, 0);
    const double columns = number_or(insert, 70, 1);
    const double rows = number_or(insert, 71, 1);
    const double column_spacing = number_or(insert, 44, 0);
    const double row_spacing = number_or(insert, 45, 0);
    const double copies = std::floor(columns) * std::floor(rows);
    if (!(columns >= 1 && rows >= 1 && copies <= kMaxArrayCopies)) {
      std::string reason = "The array of block \"";
      reason.append(name);
      reason +=
          "\" would make " + grouped(copies) + " copies (at most " + grouped(kMaxArrayCopies) + ")";
      return refuse(std::move(reason));
    }
    open_blocks_.push_back(key);
    current_block_ = block.name;
    const Transform object = extruded_down(insert) ? outer.after(kMirrorX) : outer;
    const Transform placed = translation(at.x, at.y).after(rotation(angle));
    const Transform shaped = scaling(sx, sy).after(translation(-block.base.x, -block.base.y));
    for (int row = 0; row < static_cast<int>(rows); ++row) {
      for (int column = 0; column < static_cast<int>(columns); ++column) {
        const Transform map = object.after(placed)
                                  .after(translation(column * column_spacing, row * row_spacing))
                                  .after(shaped);
        if (!explode_block(block, map, layer, depth)) return false;
        if (out_.size() > kPreparedTextLimit) {
          return refuse(about_block(
              name,
              "would make more than " + std::to_string(kPreparedTextLimit >> 20) + " MiB of text"));
        }
      }
    }
    open_blocks_.pop_back();
    return true;
  }

  bool explode_block(const Block& block, const Transform& map, std::string_view layer, int depth) {
    std::optional<Transform> polyline_map;
    const auto too_many_steps = [&] {
      return refuse(about_block(current_block_, "takes more than " +
                                                    grouped(static_cast<double>(kMaxExplodeSteps)) +
                                                    " steps to explode"));
    };
    if (++steps_ > kMaxExplodeSteps) return too_many_steps();
    for (const DxfEntity& entity : block.entities) {
      if (++steps_ > kMaxExplodeSteps) return too_many_steps();
      const std::string type = upper(entity.raw_type());
      if (type == "VERTEX" || type == "SEQEND") {
        if (!polyline_map) continue;  // a stray record outside a polyline means nothing
        if (!write_entity(entity, type, *polyline_map, layer)) return false;
        if (type == "SEQEND") polyline_map.reset();
        continue;
      }
      polyline_map.reset();
      if (type == "INSERT") {
        if (!explode(entity, map, layer, depth + 1)) return false;
        current_block_ = block.name;
      } else if (is_annotation(type)) {
        note_left_out(type);
      } else {
        const Transform entity_map = extruded_down(entity) ? map.after(kMirrorX) : map;
        if (!write_entity(entity, type, entity_map, layer)) return false;
        if (type == "POLYLINE") polyline_map = entity_map;
      }
    }
    return true;
  }

  // What changes in an entity of `type` under `map`; nullopt for a type that cannot be moved
  // this way (it then keeps its block unexploded).
  static std::optional<Rewrite> rewrite_of(const DxfEntity& entity, std::string_view type,
                                           const Transform& map) {
    using geometry::EntityKind;
    const geometry::EntityType& row = geometry::entity_type(type);
    Rewrite r;
    r.points.assign(row.points.begin(), row.points.end());
    r.vectors.assign(row.directions.begin(), row.directions.end());
    r.lengths.assign(row.lengths.begin(), row.lengths.end());
    const bool mirrors = map.mirrors();
    switch (row.kind) {
      case EntityKind::circle:
        r.needs_circles_kept = true;
        break;
      case EntityKind::arc: {
        r.needs_circles_kept = true;
        // The end points go where the map takes them; a mirror turns the arc's direction.
        const Point c{number_or(entity, 10, 0), number_or(entity, 20, 0)};
        const double radius = number_or(entity, 40, 0);
        const double a0 = number_or(entity, 50, 0) * kPi / 180;
        const double a1 = number_or(entity, 51, 0) * kPi / 180;
        const Point centre = map.apply(c);
        const auto angle_of = [&](double a) {
          const Point p = map.apply({c.x + radius * std::cos(a), c.y + radius * std::sin(a)});
          return std::atan2(p.y - centre.y, p.x - centre.x) * 180 / kPi;
        };
        r.replaced[50] = mirrors ? angle_of(a1) : angle_of(a0);
        r.replaced[51] = mirrors ? angle_of(a0) : angle_of(a1);
        break;
      }
      case EntityKind::ellipse:
        r.needs_circles_kept = true;
        if (mirrors) {
          r.replaced[41] = -number_or(entity, 42, kTwoPi);
          r.replaced[42] = -number_or(entity, 41, 0);
        }
        break;
      case EntityKind::lwpolyline:
      case EntityKind::vertex:
        r.negate_bulges = mirrors;
        for (const GroupPair& pair : entity.pairs) {
          if (pair.code == 42 && parse_coordinate_value(pair.value).value_or(0) != 0) {
            r.needs_circles_kept = true;
          }
        }
        break;
      case EntityKind::text:
      case EntityKind::mtext:
        r.replaced[50] = number_or(entity, 50, 0) + map.rotation_degrees();
        break;
      case EntityKind::line:
      case EntityKind::solid:
      case EntityKind::face:
      case EntityKind::point:
      case EntityKind::infinite_line:
      case EntityKind::spline:
        break;
      case EntityKind::polyline:
      case EntityKind::seqend:
        // The POLYLINE record's point is a placeholder; its vertices carry the shape.
        break;
      case EntityKind::leader:  // annotation: left out before it is ever mapped
      case EntityKind::other:
        return std::nullopt;
    }
    if (r.needs_circles_kept && !map.keeps_circles()) return std::nullopt;
    return r;
  }

  bool write_entity(const DxfEntity& entity, std::string_view type, const Transform& map,
                    std::string_view layer) {
    const std::optional<Rewrite> rewrite = rewrite_of(entity, type, map);
    if (!rewrite) {
      if (geometry::entity_type(type).kind == geometry::EntityKind::other) {
        return refuse(about_block(current_block_,
                                  "holds a " + std::string(type) + ", which cannot be exploded"));
      }
      return refuse(about_block(
          current_block_, "is scaled unevenly, which would distort its " + std::string(type)));
    }
    const auto has = [](const std::vector<std::int32_t>& codes, std::int32_t code) {
      return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    const double scale = map.scale();
    std::optional<std::pair<std::int32_t, double>> pending_x;
    const auto flush = [&](double y) {
      const std::int32_t code = pending_x->first;
      const Point p = has(rewrite->points, code) ? map.apply({pending_x->second, y})
                                                 : map.turn({pending_x->second, y});
      write_number(out_, code, p.x);
      write_number(out_, code + 10, p.y);
      pending_x.reset();
    };
    for (const GroupPair& pair : entity.pairs) {
      const std::int32_t code = pair.code;
      if (pending_x && code != pending_x->first + 10) flush(0);
      if (code == 5 || code == 105 || (code >= 330 && code <= 369)) continue;
      if (code == 210 || code == 220 || code == 230) continue;  // written in world coordinates
      if (code == 8 && !layer.empty() && trim_white_space(pair.value) == "0") {
        write_pair(out_, 8, layer);
        continue;
      }
      const bool is_x = has(rewrite->points, code) || has(rewrite->vectors, code);
      const bool is_y = has(rewrite->points, code - 10) || has(rewrite->vectors, code - 10);
      const std::optional<double> value = parse_coordinate_value(pair.value);
      if (is_x && value && std::isfinite(*value)) {
        pending_x = std::pair{code, *value};
      } else if (is_y && pending_x && value && std::isfinite(*value)) {
        flush(*value);
      } else if (has(rewrite->lengths, code) && value) {
        write_number(out_, code, *value * scale);
      } else if (rewrite->negate_bulges && code == 42 && value) {
        write_number(out_, code, -*value);
      } else if (const auto found = rewrite->replaced.find(code);
                 found != rewrite->replaced.end()) {
        write_number(out_, code, found->second);
      } else {
        write_pair(out_, code, pair.value);
      }
    }
    if (pending_x) flush(0);
    return true;
  }

  Blocks blocks_;
  // The blocks being exploded, outermost first (upper-cased), and the name of the innermost as
  // written.
  std::vector<std::string> open_blocks_;
  std::string current_block_;
  std::string refusal_;
  std::vector<std::string> refusals_;
  std::size_t steps_ = 0;
  std::string out_;
  std::vector<std::pair<std::string, std::size_t>> left_out_;
};

bool has_non_ascii(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A version whose texts are UTF-8: at least AC1021.
std::string_view utf8_version(std::string_view version) {
  const std::string upper_version = upper(version);
  return upper_version >= "AC1021" && upper_version.starts_with("AC") ? version : "AC1021";
}

// The prepared drawing as a DXF of its own: what the job head needs of the source's header,
// linetypes and layers, then the prepared entities.
std::string prepared_document(const DxfDrawing& source, std::string_view entities) {
  std::string out = "0\nSECTION\n2\nHEADER\n";
  std::string_view version = source.acadver;
  if (has_non_ascii(entities)) version = utf8_version(version);
  if (!version.empty()) {
    write_pair(out, 9, "$ACADVER");
    write_pair(out, 1, version);
  }
  if (source.insunits) {
    write_pair(out, 9, "$INSUNITS");
    write_pair(out, 70, std::to_string(*source.insunits));
  }
  out += "0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n";
  for (const DxfDrawing::Linetype& linetype : source.linetypes) {
    write_pair(out, 0, "LTYPE");
    for (const GroupPair& pair : linetype.pairs) write_pair(out, pair.code, pair.value);
  }
  out += "0\nENDTAB\n0\nTABLE\n2\nLAYER\n";
  for (const DxfDrawing::Layer& layer : source.layers) {
    write_pair(out, 0, "LAYER");
    write_pair(out, 2, layer.name);
    if (layer.colour) write_pair(out, 62, std::to_string(*layer.colour));
  }
  out += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  out += entities;
  out += "0\nENDSEC\n0\nEOF\n";
  return out;
}

}  // namespace

Expected<AnalysedDrawing> prepare_part_drawing(std::string_view text) {
  Expected<DrawingAnalysis> source = analyze_part_drawing(text);
  if (!source) return fail(source.error());
  const std::vector<GroupPair> pairs = pair_whole_text(text);
  Preparer preparer(read_blocks(pairs));
  preparer.top_level(source->drawing.entities);
  const std::optional<std::string> left_out = preparer.left_out_warning();
  std::string entities = preparer.take_text();
  if (entities.empty()) write_pair(entities, 0, "SEQEND");  // keeps an empty job readable

  Expected<AnalysedDrawing> prepared =
      analyze_owned_part_drawing(prepared_document(source->drawing, entities));
  if (!prepared) return fail(prepared.error());
  DrawingAnalysis& analysis = prepared->analysis;
  const TrueExtents extents = measure_true_extents(analysis.drawing.entities);
  const bool usable = extents.found && std::isfinite(extents.max_x - extents.min_x) &&
                      std::isfinite(extents.max_y - extents.min_y);
  const bool untranslatable =
      !analysis.warnings.empty() && analysis.warnings.front() != kNoBoundingBoxWarning;

  std::vector<std::string> warnings;
  if (untranslatable) warnings.push_back(analysis.warnings.front());
  for (const std::string& refusal : preparer.refusals()) warnings.push_back(refusal);
  if (left_out) warnings.push_back(*left_out);
  if (!usable) warnings.emplace_back(kNoBoundingBoxWarning);
  analysis.warnings = std::move(warnings);
  analysis.min_x = usable ? extents.min_x : 0;
  analysis.min_y = usable ? extents.min_y : 0;
  analysis.max_x = usable ? extents.max_x : 0;
  analysis.max_y = usable ? extents.max_y : 0;
  analysis.supported = !untranslatable && usable;
  // The source names the entity as the shop can find it; a coordinate only an exploded block
  // takes far out has no entity of its own there.
  if (source->far_coordinate) {
    analysis.far_coordinate = source->far_coordinate;
  } else if (analysis.far_coordinate) {
    analysis.far_coordinate->entity = 0;
  }
  analysis.entity_types = source->entity_types;
  analysis.entity_count = source->entity_count;
  return prepared;
}

Expected<AnalysedDrawing> analyze_job_drawing(std::string_view text, bool prepare) {
  if (prepare) return prepare_part_drawing(text);
  Expected<DrawingAnalysis> analysis = analyze_part_drawing(text);
  if (!analysis) return fail(analysis.error());
  return AnalysedDrawing{std::make_unique<const std::string>(), std::move(analysis).value()};
}

void declare_utf8_job_text(std::string& text) {
  if (!has_non_ascii(text) || !text.starts_with("0\nSECTION\n2\nENTITIES\n")) return;
  text.insert(0, "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n");
}

}  // namespace kerfwise
