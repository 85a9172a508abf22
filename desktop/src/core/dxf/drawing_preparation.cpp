#include "core/dxf/drawing_preparation.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/dxf/dxf_reader.h"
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

// The length of `code` written in decimal.
std::size_t decimal_length(std::int32_t code) {
  std::size_t length = code < 0 ? 2 : 1;
  for (std::int64_t rest = std::abs(std::int64_t{code}); rest >= 10; rest /= 10) ++length;
  return length;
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

// Hands every pair of the whole text to `take` (values trimmed at the end, as the reader has
// them), for the sections the reader does not keep. The reader checks every code; a code that
// does not parse is taken as 0 here, and the reader's failure then makes the result moot.
template <class TakePair>
void for_each_pair(std::string_view text, TakePair&& take) {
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
    take(GroupPair{code, trim_white_space_end(value)});
  }
}

struct Block {
  std::string name;  // as written
  Point base;
  // Its entities' pairs; each entity is a run of them, first its start.
  std::vector<GroupPair> pairs;
  std::vector<std::size_t> starts;
  std::vector<DxfEntity> entities;
  // Left out of the memory kept for blocks: it cannot be exploded.
  bool too_large = false;
};

using Blocks = std::map<std::string, Block, std::less<>>;

// The memory the block definitions of one drawing may take beside its text: a fifth of the
// text's size, or 16 MiB for a smaller drawing, so that preparing a large drawing stays near
// the text's own size however the text is split between blocks and entities.
std::size_t block_memory_limit(std::string_view text) {
  return std::max<std::size_t>(std::size_t{16} << 20, text.size() / 5);
}

// What a block's lists hold, counting what they have reserved; each entity start becomes an
// entity view once the section is read.
std::size_t memory_of(const Block& block) {
  return block.pairs.capacity() * sizeof(GroupPair) +
         block.starts.capacity() * (sizeof(std::size_t) + sizeof(DxfEntity));
}

// The block definitions of the BLOCKS section, by upper-cased name, read in one pass that keeps
// only their pairs. An entity runs from its code-0 pair to the next code-0 pair; the pairs after
// a SECTION pair up to the next code-0 pair are looked at one by one for the section's name.
// A block that would take the blocks past their memory is kept by its name alone.
Blocks read_blocks(std::string_view text) {
  Blocks blocks;
  const std::size_t limit = block_memory_limit(text);
  std::size_t kept = 0;  // memory_of every block but the open one
  bool name_expected = false;
  bool in_blocks = false;
  bool loose = true;  // pairs belong to no entity
  Block* open = nullptr;
  bool in_block_entity = false;  // the open entity's pairs go to `open`
  // The BLOCK record being read, whose name and base point open the block.
  bool in_block_record = false;
  std::vector<GroupPair> record;

  const auto close_block = [&] {
    if (open) kept += memory_of(*open);
    open = nullptr;
  };
  const auto open_block = [&] {
    const DxfEntity entity{record};
    const std::string name(first_value(entity, 2));
    Block& block = blocks[upper(name)];
    kept -= memory_of(block);  // a block defined again replaces the first
    block = Block{name, {number_or(entity, 10, 0), number_or(entity, 20, 0)}, {}, {}, {}, false};
    open = &block;
  };
  // Lets the open block's list take one more element, unless growing it, while the old and
  // the new storage are both held, takes the blocks past their memory; then the block is left.
  const auto room_for_one = [&](auto& list, std::size_t element_bytes) {
    if (open->too_large) return false;
    if (list.size() < list.capacity()) return true;
    const std::size_t grown = std::max<std::size_t>(64, 2 * list.capacity());
    if (kept + memory_of(*open) + grown * element_bytes <= limit) {
      list.reserve(grown);
      return true;
    }
    // Assigning {} would keep what the lists reserved.
    std::vector<GroupPair>().swap(open->pairs);
    std::vector<std::size_t>().swap(open->starts);
    open->too_large = true;
    return false;
  };
  const auto keep = [&](const GroupPair& pair) {
    if (room_for_one(open->pairs, sizeof(GroupPair))) open->pairs.push_back(pair);
  };

  for_each_pair(text, [&](const GroupPair& pair) {
    if (pair.code != 0) {
      if (loose) {
        if (pair.code == 2 && name_expected) {
          in_blocks = upper(pair.value) == "BLOCKS";
          name_expected = false;
        }
      } else if (in_block_record) {
        if (record.size() < 4096) record.push_back(pair);  // its name and base come early
      } else if (in_block_entity) {
        keep(pair);
      }
      return;
    }
    if (in_block_record) open_block();
    in_block_record = false;
    in_block_entity = false;
    const std::string type = upper(pair.value);
    loose = type == "SECTION";
    if (loose) {
      name_expected = true;
      in_blocks = false;
      close_block();
    } else if (in_blocks && type == "BLOCK") {
      close_block();
      in_block_record = true;
      record.assign(1, pair);
    } else if (in_blocks && type == "ENDBLK") {
      close_block();
    } else if (open && in_blocks) {
      in_block_entity = true;
      if (room_for_one(open->starts, sizeof(std::size_t) + sizeof(DxfEntity))) {
        open->starts.push_back(open->pairs.size());
      }
      keep(pair);
    }
  });
  if (in_block_record) open_block();

  for (auto& [key, block] : blocks) {
    const std::span<const GroupPair> pairs(block.pairs);
    block.entities.reserve(block.starts.size());
    for (std::size_t i = 0; i < block.starts.size(); ++i) {
      const std::size_t end = i + 1 < block.starts.size() ? block.starts[i + 1] : pairs.size();
      block.entities.push_back(DxfEntity{pairs.subspan(block.starts[i], end - block.starts[i])});
    }
    std::vector<std::size_t>().swap(block.starts);
  }
  return blocks;
}

// Where the prepared entities go, each entity's text ("code\nvalue\n" pairs) as it is complete.
class PreparedOutput {
 public:
  virtual ~PreparedOutput() = default;
  virtual void entity(std::string_view text) = 0;
  // An entity written as it is stored: "code\nvalue\n" of each of its pairs.
  virtual void verbatim(const DxfEntity& entity) = 0;
  // The same pair by pair, its code-0 pair first, for an entity too large to hold.
  virtual void verbatim_pair(const GroupPair& pair) = 0;
  virtual void verbatim_end() = 0;
  // Forgets everything written, for a read made again.
  virtual void restart() = 0;
  // What comes after a mark may be taken back (an INSERT that cannot be exploded after all).
  virtual void mark() = 0;
  virtual void take_back() = 0;
};

// How one entity type's pairs change under a map.
struct Rewrite {
  std::vector<std::int32_t> points;   // X codes of points (Y = X + 10)
  std::vector<std::int32_t> vectors;  // X codes of directions
  std::vector<std::int32_t> lengths;  // scaled by the map's scale
  std::map<std::int32_t, double> replaced;
  bool negate_bulges = false;
  bool needs_circles_kept = false;
};

// Rewrites the drawing's entities one at a time as the reader hands them on, measuring the
// stored drawing on the way; only the blocks are held.
//
// Each entity is held until its end, when it is known whether it is mirrored, unless it grows
// past `held_limit` pairs: then the rest of the read only notes which entities are mirrored
// (`overflowed`), and a second read, given those (`mirrored`), passes every entity that is
// written as it is stored on pair by pair.
class Preparer : public DxfPairSink {
 public:
  Preparer(const Blocks& blocks, PreparedOutput& output, std::size_t held_limit,
           const std::vector<bool>* mirrored)
      : blocks_(blocks), output_(output), held_limit_(held_limit), mirrored_(mirrored) {}

  void entity_pair(const GroupPair& pair) override {
    if (first_) {
      source_.start(pair.value);
      if (!overflowed_) begin_entity(pair.value);
      first_ = false;
    }
    source_.take(pair);
    if (pair.code >= 210 && pair.code <= 230 && pair.code % 10 == 0) note_extrusion(pair);
    if (overflowed_) return;
    if (streaming_) {
      output_.verbatim_pair(pair);
      written_ += decimal_length(pair.code) + pair.value.size() + 2;
      return;
    }
    if (!mirrored_ && held_.size() >= held_limit_) {
      overflowed_ = true;
      std::vector<GroupPair>().swap(held_);
      return;
    }
    held_.push_back(pair);
  }

  void entity_end() override {
    source_.end();
    const DxfEntity extrusion{std::span(extrusion_.data(), extrusion_count_)};
    extruded_.push_back(geometry::extrusion_of(extrusion).down());
    extrusion_count_ = 0;
    first_ = true;
    if (!overflowed_) {
      if (streaming_) {
        output_.verbatim_end();
      } else {
        process(DxfEntity{held_});
      }
    }
    held_.clear();
    streaming_ = false;
    ++index_;
  }

  // An entity grew past the limit: the read must be made again with what this one noted.
  bool overflowed() const { return overflowed_; }
  // Whether each entity is extruded along -Z, in file order.
  const std::vector<bool>& extruded() const { return extruded_; }

 private:
  // The first pair of 210, 220 and 230 says where the entity is extruded.
  void note_extrusion(const GroupPair& pair) {
    for (std::size_t i = 0; i < extrusion_count_; ++i) {
      if (extrusion_[i].code == pair.code) return;
    }
    extrusion_[extrusion_count_++] = pair;
  }

  // Whether the entity starting with this type goes on as it is stored, pair by pair: what
  // process() would write verbatim, known before its pairs are.
  void begin_entity(std::string_view raw_type) {
    if (!mirrored_ || in_attributes_) return;
    const std::string type = upper(raw_type);
    if (type == "VERTEX" || type == "SEQEND") {
      streaming_ = !polyline_map_;
      return;
    }
    streaming_ = type != "INSERT" && !is_annotation(type) && !(*mirrored_)[index_];
    if (streaming_) polyline_map_.reset();
  }

 public:
  void process(const DxfEntity& entity) {
    const std::string type = upper(entity.raw_type());
    // An INSERT's attributes and the SEQEND closing them go with the INSERT.
    if (in_attributes_) {
      if (type == "ATTRIB") {
        note_left_out(type);
        return;
      }
      in_attributes_ = false;
      if (type == "SEQEND") return;
    }
    if (type == "VERTEX" || type == "SEQEND") {
      if (polyline_map_) {
        write_entity(entity, type, *polyline_map_, "");
      } else {
        write_verbatim(entity);
      }
      if (type == "SEQEND") polyline_map_.reset();
      return;
    }
    polyline_map_.reset();
    if (type == "INSERT") {
      in_attributes_ = number_or(entity, 66, 0) == 1;
      explode_or_keep(entity);
    } else if (is_annotation(type)) {
      note_left_out(type);
    } else if (extruded_down(entity)) {
      // A type that cannot be mirrored stays as stored, keeping the drawing unsupported.
      if (!write_entity(entity, type, kMirrorX, "")) write_verbatim(entity);
      if (type == "POLYLINE") polyline_map_ = kMirrorX;
    } else {
      write_verbatim(entity);
    }
  }

  // The stored drawing's own findings.
  const FindingsMeasure& source() const { return source_; }
  // Bytes of entity text written.
  std::size_t written() const { return written_; }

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

  // Hands the entity written into `out_` on.
  void emit() {
    output_.entity(out_);
    written_ += out_.size();
    out_.clear();
  }

  // The stored entity's own pairs are what is written, so they go on as they are.
  void write_verbatim(const DxfEntity& entity) {
    output_.verbatim(entity);
    for (const GroupPair& pair : entity.pairs) {
      written_ += decimal_length(pair.code) + pair.value.size() + 2;
    }
  }

  // Explodes the INSERT in place; when it cannot be (a missing or endless block, a shape the
  // map would distort, too much text), the INSERT stays and keeps the drawing unsupported.
  void explode_or_keep(const DxfEntity& insert) {
    const std::size_t mark = written_;
    output_.mark();
    const auto counts = left_out_;
    refusal_.clear();
    if (!explode(insert, Transform{}, "", 0)) {
      written_ = mark;
      output_.take_back();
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
    if (block.too_large) return refuse(about_block(name, "is too large to explode"));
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
        if (written_ > kPreparedTextLimit) {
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
    emit();
    return true;
  }

  const Blocks& blocks_;
  PreparedOutput& output_;
  std::size_t held_limit_ = 0;
  const std::vector<bool>* mirrored_ = nullptr;
  FindingsMeasure source_;
  // The entity being read: its pairs while held, whether it goes on pair by pair instead.
  std::vector<GroupPair> held_;
  bool first_ = true;
  bool streaming_ = false;
  bool overflowed_ = false;
  std::size_t index_ = 0;
  std::array<GroupPair, 3> extrusion_;
  std::size_t extrusion_count_ = 0;
  std::vector<bool> extruded_;
  bool in_attributes_ = false;
  std::optional<Transform> polyline_map_;
  std::size_t written_ = 0;
  // The blocks being exploded, outermost first (upper-cased), and the name of the innermost as
  // written.
  std::vector<std::string> open_blocks_;
  std::string current_block_;
  std::string refusal_;
  std::vector<std::string> refusals_;
  std::size_t steps_ = 0;
  std::string out_;  // the entity being written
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
  std::string out;
  out.reserve(entities.size() + 4096);  // the head is small beside the entities
  out += "0\nSECTION\n2\nHEADER\n";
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

// The prepared entities as text, for a job.
class TextOutput : public PreparedOutput {
 public:
  void entity(std::string_view text) override { text_ += text; }
  void verbatim(const DxfEntity& entity) override {
    for (const GroupPair& pair : entity.pairs) write_pair(text_, pair.code, pair.value);
  }
  void verbatim_pair(const GroupPair& pair) override { write_pair(text_, pair.code, pair.value); }
  void verbatim_end() override {}
  void restart() override { text_.clear(); }
  void mark() override { mark_ = text_.size(); }
  void take_back() override { text_.resize(mark_); }

  std::string text_;

 private:
  std::size_t mark_ = 0;
};

// The prepared entities measured as they come and then forgotten, for the store: the findings
// an analysis of the prepared text would give, and its true extents.
class MeasuredOutput : public PreparedOutput {
 public:
  void entity(std::string_view text) override {
    pairs_.clear();
    for_each_pair(text, [this](const GroupPair& pair) { pairs_.push_back(pair); });
    verbatim(DxfEntity{pairs_});
  }
  // Read back, the text of a stored entity gives its own pairs again.
  void verbatim(const DxfEntity& entity) override {
    findings_.entity(entity);
    extents_.entity(entity);
  }
  void verbatim_pair(const GroupPair& pair) override {
    if (first_) {
      findings_.start(pair.value);
      extents_.start(pair.value);
      first_ = false;
    }
    findings_.take(pair);
    extents_.take(pair);
  }
  void verbatim_end() override {
    findings_.end();
    extents_.end();
    first_ = true;
  }
  void restart() override {
    findings_ = FindingsMeasure();
    extents_ = TrueExtentsMeasure();
    saved_.reset();
  }
  void mark() override { saved_.emplace(findings_, extents_); }
  void take_back() override {
    findings_ = saved_->first;
    extents_ = saved_->second;
  }

  FindingsMeasure findings_;
  TrueExtentsMeasure extents_;

 private:
  std::vector<GroupPair> pairs_;
  std::optional<std::pair<FindingsMeasure, TrueExtentsMeasure>> saved_;
  bool first_ = true;
};

// What preparing a drawing found besides its prepared entities.
struct Preparation {
  DrawingFindings source;
  DxfDrawing header;  // what the stored drawing's header and tables state
  std::vector<std::string> refusals;
  std::optional<std::string> left_out;
  bool empty = false;  // no entity was written
};

// Reads the drawing once, rewriting its entities into `output` as they come.
// The pairs one entity may hold while it is read before it is known whether it is mirrored: a
// fortieth of the text's size in memory (16 Ki pairs at least), so that even while the list
// grows it stays under a tenth. Past it the drawing is read twice, which costs time, not memory.
std::size_t held_pair_limit(std::string_view text) {
  return std::max<std::size_t>(std::size_t{1} << 14, text.size() / 40 / sizeof(GroupPair));
}

// Reads the drawing, rewriting its entities into `output` as they come; a drawing with an entity
// too large to hold is read a second time.
Expected<Preparation> prepare_into(std::string_view text, PreparedOutput& output) {
  const Blocks blocks = read_blocks(text);
  Preparation preparation;
  Preparer first(blocks, output, held_pair_limit(text), nullptr);
  Expected<DxfSectionFacts> facts = read_dxf_entity_pairs(text, first, &preparation.header);
  if (!facts) return fail(facts.error());
  std::optional<Preparer> second;
  if (first.overflowed()) {
    output.restart();
    preparation.header = DxfDrawing();
    second.emplace(blocks, output, 0, &first.extruded());
    facts = read_dxf_entity_pairs(text, *second, &preparation.header);
    if (!facts) return fail(facts.error());
  }
  const Preparer& preparer = second ? *second : first;
  preparation.source = preparer.source().finish(facts->insunits);
  preparation.refusals = preparer.refusals();
  preparation.left_out = preparer.left_out_warning();
  preparation.empty = preparer.written() == 0;
  return preparation;
}

// An empty job still reads as a drawing.
constexpr std::string_view kEmptyEntities = "0\nSEQEND\n";

// The findings of the prepared drawing as the shop should see them: those of `prepared` (the
// prepared entities' own), sized by their true extents, with the stored drawing's entity count
// and types and the reasons blocks were kept or things left out.
void settle_findings(DrawingFindings& prepared, const TrueExtents& extents,
                     const Preparation& preparation) {
  const bool usable = extents.found && std::isfinite(extents.max_x - extents.min_x) &&
                      std::isfinite(extents.max_y - extents.min_y);
  const bool untranslatable =
      !prepared.warnings.empty() && prepared.warnings.front() != kNoBoundingBoxWarning;

  std::vector<std::string> warnings;
  if (untranslatable) warnings.push_back(prepared.warnings.front());
  for (const std::string& refusal : preparation.refusals) warnings.push_back(refusal);
  if (preparation.left_out) warnings.push_back(*preparation.left_out);
  if (!usable) warnings.emplace_back(kNoBoundingBoxWarning);
  prepared.warnings = std::move(warnings);
  prepared.min_x = usable ? extents.min_x : 0;
  prepared.min_y = usable ? extents.min_y : 0;
  prepared.max_x = usable ? extents.max_x : 0;
  prepared.max_y = usable ? extents.max_y : 0;
  prepared.supported = !untranslatable && usable;
  // The source names the entity as the shop can find it; a coordinate only an exploded block
  // takes far out has no entity of its own there.
  if (preparation.source.far_coordinate) {
    prepared.far_coordinate = preparation.source.far_coordinate;
  } else if (prepared.far_coordinate) {
    prepared.far_coordinate->entity = 0;
  }
  prepared.entity_types = preparation.source.entity_types;
  prepared.entity_count = preparation.source.entity_count;
}

}  // namespace

Expected<AnalysedDrawing> prepare_part_drawing(std::string_view text) {
  TextOutput output;
  const Expected<Preparation> preparation = prepare_into(text, output);
  if (!preparation) return fail(preparation.error());
  if (preparation->empty) output.text_ = kEmptyEntities;

  Expected<AnalysedDrawing> prepared =
      analyze_owned_part_drawing(prepared_document(preparation->header, output.text_));
  if (!prepared) return fail(prepared.error());
  DrawingAnalysis& analysis = prepared->analysis;
  settle_findings(analysis, measure_true_extents(analysis.drawing.entities), *preparation);
  return prepared;
}

Expected<DrawingFindings> find_in_prepared_drawing(std::string_view text) {
  MeasuredOutput output;
  const Expected<Preparation> preparation = prepare_into(text, output);
  if (!preparation) return fail(preparation.error());
  if (preparation->empty) output.entity(kEmptyEntities);
  DrawingFindings findings = output.findings_.finish(preparation->header.insunits);
  settle_findings(findings, output.extents_.result(), *preparation);
  return findings;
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
