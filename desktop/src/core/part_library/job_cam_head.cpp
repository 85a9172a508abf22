#include "core/part_library/job_cam_head.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core/dxf/coordinate_text.h"
#include "core/dxf/dxf_reader.h"
#include "core/text/ascii.h"
#include "core/text/unicode_white_space.h"

namespace kerfwise {
namespace {

// Versions are compared as plain strings. That matches their numeric order because is_version
// admits just "AC" and four digits: "AC1009" sorts before "AC1015" at the fifth character.
constexpr std::string_view kR12 = "AC1009";
constexpr std::string_view kR2000 = "AC1015";
constexpr std::int32_t kDefaultColour = 7;

// Entity types that R12 does not have; a reader told nothing takes them for R12 and misreads.
constexpr std::array<std::string_view, 7> kR2000Types{"LWPOLYLINE", "ELLIPSE", "SPLINE", "MTEXT",
                                                      "LEADER",     "XLINE",   "RAY"};

// A version as readers name it, AC and four digits; anything else counts as not stated.
bool is_version(std::string_view text) {
  // The size test comes first, so begin() + 2 is in range for the digit test.
  return text.size() == 6 && text.starts_with("AC") &&
         std::all_of(text.begin() + 2, text.end(), is_ascii_digit);
}

bool has_r2000_type(const DxfEntity& entity) {
  const std::string type = normalize_entity_type(entity.raw_type());
  return std::find(kR2000Types.begin(), kR2000Types.end(), type) != kR2000Types.end();
}

bool needs_r2000(const DrawingAnalysis& analysis) {
  for (const DxfEntity& entity : analysis.drawing.entities) {
    if (has_r2000_type(entity)) return true;
    // Subclass markers exist from R13 on.
    for (const GroupPair& pair : entity.pairs) {
      if (pair.code == 100) return true;
    }
  }
  return false;
}

bool has_r2000_types(const DrawingAnalysis& analysis) {
  const auto& entities = analysis.drawing.entities;
  return std::any_of(entities.begin(), entities.end(), has_r2000_type);
}

// Entity types whose group 7 names a text style.
constexpr std::array<std::string_view, 4> kStyledTypes{"TEXT", "MTEXT", "ATTDEF", "ATTRIB"};

bool is_styled_type(std::string_view type) {
  return std::find(kStyledTypes.begin(), kStyledTypes.end(), type) != kStyledTypes.end();
}

// Linetypes every reader knows without a table entry, or that the head always writes.
bool is_implied_linetype(std::string_view name) {
  return equals_ignoring_ascii_case(name, "BYLAYER") ||
         equals_ignoring_ascii_case(name, "BYBLOCK") ||
         equals_ignoring_ascii_case(name, "CONTINUOUS");
}

// Pairs of a table entry that belong to the file it came from: handles, owner and other object
// references, subclass markers and application groups.
bool is_file_bound_code(std::int32_t code) {
  return code == 5 || code == 105 || code == 100 || code == 102 || (code >= 330 && code <= 369);
}

// Works on layers and linetypes alike, since it needs just a name member, and on const or mutable
// containers. The mutable form lets cam_job_head fill in a colour through the iterator. Answers
// the first match, or end().
template <typename Layers>
auto find_layer(Layers& layers, std::string_view name) {
  return std::find_if(layers.begin(), layers.end(), [name](const auto& layer) {
    return equals_ignoring_ascii_case(layer.name, name);
  });
}

void append_pair(std::string& out, std::string_view code, std::string_view value) {
  out += code;
  out += '\n';
  out += value;
  out += '\n';
}

// Copies the drawing's definition of a linetype into the source once; later entities naming it, in
// whatever ASCII case, change nothing.
void add_linetype(CamSource& source, const DrawingAnalysis& analysis, std::string_view name) {
  if (is_implied_linetype(name) || find_layer(source.linetypes, name) != source.linetypes.end()) {
    return;
  }
  const auto defined = find_layer(analysis.drawing.linetypes, name);
  // A linetype the drawing names but does not define cannot be described here.
  if (defined == analysis.drawing.linetypes.end()) return;
  CamSource::Linetype& linetype = source.linetypes.emplace_back();
  linetype.name = std::string(name);
  for (const GroupPair& pair : defined->pairs) {
    // cam_job_head writes its own handle and subclass markers before these pairs, so keeping the
    // stored ones would give an entry two sets.
    if (!is_file_bound_code(pair.code)) linetype.pairs.emplace_back(pair.code, pair.value);
  }
}

// Extents beyond a double (copies of drawings at the ends of its range) are written as 0
// rather than as a text no reader takes for a number.
void append_coordinate(std::string& out, std::string_view code, double value) {
  out += code;
  out += '\n';
  append_coordinate_text(out, std::isfinite(value) ? value : 0);
  out += '\n';
}

void add_style(std::vector<std::string>& styles, std::string_view name) {
  if (name.empty() || equals_ignoring_ascii_case(name, "STANDARD")) return;
  const bool known = std::any_of(styles.begin(), styles.end(), [name](const std::string& style) {
    return equals_ignoring_ascii_case(style, name);
  });
  if (!known) styles.emplace_back(name);
}

struct UnitLength {
  std::int32_t code;
  double metres;
  std::string_view name;
  bool imperial;
};

// The $INSUNITS codes of lengths; 0 is unitless.
constexpr std::array<UnitLength, 20> kUnitLengths{{
    {1, 0.0254, "in", true},
    {2, 0.3048, "ft", true},
    {3, 1609.344, "mi", true},
    {4, 0.001, "mm", false},
    {5, 0.01, "cm", false},
    {6, 1, "m", false},
    {7, 1000, "km", false},
    {8, 0.0254e-6, "microinches", true},
    {9, 0.0254e-3, "mils", true},
    {10, 0.9144, "yd", true},
    {11, 1e-10, "angstroms", false},
    {12, 1e-9, "nm", false},
    {13, 1e-6, "microns", false},
    {14, 0.1, "dm", false},
    {15, 10, "dam", false},
    {16, 100, "hm", false},
    {17, 1e9, "Gm", false},
    {18, 149597870700.0, "astronomical units", false},
    {19, 9460730472580800.0, "light years", false},
    {20, 30856775814913673.0, "parsecs", false},
}};

// The pointer refers to the constant table, so it stays valid. Codes outside 1 to 20, including 0,
// give nullptr.
const UnitLength* find_unit(std::int32_t insunits) {
  for (const UnitLength& unit : kUnitLengths) {
    if (unit.code == insunits) return &unit;
  }
  return nullptr;
}

}  // namespace

// Code 1 gives 0.0254 and code 4 gives 0.001; their quotient, 25.4, is the scale from inches to
// millimetres.
std::optional<double> unit_length(std::int32_t insunits) {
  const UnitLength* unit = find_unit(insunits);
  return unit ? std::optional<double>(unit->metres) : std::nullopt;
}

// Code 4 gives "mm", while 0 and 21 have no table row and come back as "0" and "21".
std::string unit_name(std::int32_t insunits) {
  const UnitLength* unit = find_unit(insunits);
  return unit ? std::string(unit->name) : std::to_string(insunits);
}

CamSource describe_cam_source(const DrawingAnalysis& analysis) {
  CamSource source;
  const std::string_view stated = analysis.drawing.acadver;
  source.version = is_version(stated) ? std::string(stated) : std::string(kR12);
  if (needs_r2000(analysis) && source.version < kR2000) source.version = kR2000;
  source.has_r2000_types = has_r2000_types(analysis);
  source.insunits = analysis.drawing.insunits;
  source.entity_count = analysis.drawing.entities.size();
  for (const DxfEntity& entity : analysis.drawing.entities) {
    std::string_view name = "0";  // an entity without a layer is on layer 0
    const bool styled = is_styled_type(normalize_entity_type(entity.raw_type()));
    for (const GroupPair& pair : entity.pairs) {
      if (pair.code == 8) name = trim_white_space(pair.value);
      if (pair.code == 6) add_linetype(source, analysis, trim_white_space(pair.value));
      if (pair.code == 7 && styled) add_style(source.styles, trim_white_space(pair.value));
    }
    if (find_layer(source.layers, name) != source.layers.end()) continue;
    CamSource::Layer& layer = source.layers.emplace_back();
    layer.name = std::string(name);
    const auto table_entry = find_layer(analysis.drawing.layers, name);
    if (table_entry != analysis.drawing.layers.end()) layer.colour = table_entry->colour;
  }
  return source;
}

CamJobHead cam_job_head(std::span<const CamSource* const> sources, std::int32_t insunits,
                        const JobExtents& extents) {
  std::string version(kR12);
  std::vector<CamSource::Layer> layers;
  std::vector<const CamSource::Linetype*> linetypes;
  std::vector<std::string> styles;
  for (const CamSource* source : sources) {
    version = std::max(version, source->version);
    for (const std::string& style : source->styles) add_style(styles, style);
    for (const CamSource::Linetype& linetype : source->linetypes) {
      const bool known = std::any_of(linetypes.begin(), linetypes.end(), [&](const auto* other) {
        return equals_ignoring_ascii_case(other->name, linetype.name);
      });
      if (!known) linetypes.push_back(&linetype);
    }
    for (const CamSource::Layer& layer : source->layers) {
      const auto known = find_layer(layers, layer.name);
      if (known == layers.end()) {
        layers.push_back(layer);
      } else if (!known->colour) {
        known->colour = layer.colour;
      }
    }
  }

  std::string head;
  append_pair(head, "0", "SECTION");
  append_pair(head, "2", "HEADER");
  append_pair(head, "9", "$ACADVER");
  append_pair(head, "1", version);
  append_pair(head, "9", "$INSUNITS");
  append_pair(head, "70", std::to_string(insunits));
  // Some readers take the scale from $MEASUREMENT alone: 0 imperial, 1 metric.
  const UnitLength* unit = find_unit(insunits);
  append_pair(head, "9", "$MEASUREMENT");
  append_pair(head, "70", unit && !unit->imperial ? "1" : "0");
  append_pair(head, "9", "$EXTMIN");
  append_coordinate(head, "10", extents.min_x);
  append_coordinate(head, "20", extents.min_y);
  append_pair(head, "30", "0");
  append_pair(head, "9", "$EXTMAX");
  append_coordinate(head, "10", extents.max_x);
  append_coordinate(head, "20", extents.max_y);
  append_pair(head, "30", "0");
  append_pair(head, "0", "ENDSEC");

  append_pair(head, "0", "SECTION");
  append_pair(head, "2", "TABLES");
  // From R13 on, tables and their entries carry handles and subclass markers. The copies carry
  // no handles of their own (they are dropped), so numbering from 1 cannot collide.
  const bool r13_or_later = version > kR12;
  std::uint32_t next_handle = 1;
  const auto handle_and_subclass = [&](std::string_view subclass) {
    if (!r13_or_later) return;
    char handle[16];
    std::snprintf(handle, sizeof handle, "%X", next_handle++);
    append_pair(head, "5", handle);
    append_pair(head, "100", subclass);
  };
  // A table names itself before its handle; an entry gives its handle first.
  const auto table_start = [&](std::string_view name, std::size_t count) {
    append_pair(head, "0", "TABLE");
    append_pair(head, "2", name);
    handle_and_subclass("AcDbSymbolTable");
    append_pair(head, "70", std::to_string(count));
  };
  const auto entry_start = [&](std::string_view type, std::string_view subclass) {
    append_pair(head, "0", type);
    handle_and_subclass("AcDbSymbolTableRecord");
    if (r13_or_later) append_pair(head, "100", subclass);
  };
  table_start("LTYPE", 1 + linetypes.size());
  entry_start("LTYPE", "AcDbLinetypeTableRecord");
  append_pair(head, "2", "CONTINUOUS");
  append_pair(head, "70", "0");
  append_pair(head, "3", "Solid line");
  append_pair(head, "72", "65");
  append_pair(head, "73", "0");
  append_pair(head, "40", "0");
  for (const CamSource::Linetype* linetype : linetypes) {
    entry_start("LTYPE", "AcDbLinetypeTableRecord");
    for (const auto& [code, value] : linetype->pairs)
      append_pair(head, std::to_string(code), value);
  }
  append_pair(head, "0", "ENDTAB");
  table_start("LAYER", layers.size());
  for (const CamSource::Layer& layer : layers) {
    entry_start("LAYER", "AcDbLayerTableRecord");
    // Flags before the name: a reader that skips the pair after "LAYER" still finds the name.
    append_pair(head, "70", "0");
    append_pair(head, "2", layer.name);
    append_pair(head, "62", std::to_string(layer.colour.value_or(kDefaultColour)));
    append_pair(head, "6", "CONTINUOUS");
  }
  append_pair(head, "0", "ENDTAB");
  // The drawings' own style entries are not kept with their copies, so every style the copies
  // name is drawn as STANDARD is: in the simple stroke font every reader has.
  table_start("STYLE", 1 + styles.size());
  const auto style_entry = [&](std::string_view name) {
    entry_start("STYLE", "AcDbTextStyleTableRecord");
    append_pair(head, "2", name);
    append_pair(head, "70", "0");
    append_pair(head, "40", "0");
    append_pair(head, "41", "1");
    append_pair(head, "50", "0");
    append_pair(head, "71", "0");
    append_pair(head, "42", "0.2");
    append_pair(head, "3", "txt");
    append_pair(head, "4", "");
  };
  style_entry("STANDARD");
  for (const std::string& style : styles) style_entry(style);
  append_pair(head, "0", "ENDTAB");
  append_pair(head, "0", "ENDSEC");
  return {std::move(head), insunits};
}

std::optional<std::string> plain_job_version(std::span<const CamSource* const> sources) {
  std::optional<std::string> version;
  for (const CamSource* source : sources) {
    if (source->has_r2000_types && (!version || *version < source->version)) {
      version = source->version;
    }
  }
  return version;
}

void declare_job_version(std::string& text, std::string_view version) {
  std::string head;
  append_pair(head, "0", "SECTION");
  append_pair(head, "2", "HEADER");
  append_pair(head, "9", "$ACADVER");
  append_pair(head, "1", version);
  append_pair(head, "0", "ENDSEC");
  text.insert(0, head);
}

// Parsing comes first, since units and count exist only for a text that was read. Each failure
// returns at once, so the message names the first problem found.
std::optional<std::string> check_cam_job_text(std::string_view text,
                                              std::optional<std::int32_t> insunits,
                                              std::uint64_t entity_count) {
  const Expected<DxfDrawing> read = read_dxf(text);
  if (!read) {
    return "Kerfwise generated a DXF that its own reader refuses (" + read.error() +
           "). No file was written.";
  }
  // Compares optionals: a job expected to have no units must read back with none, and a missing
  // value does not equal 0.
  if (read->insunits != insunits) {
    return std::string(
        "Kerfwise generated a DXF whose units do not read back. No file was written.");
  }
  if (read->entities.size() != entity_count) {
    return "Kerfwise generated a DXF that reads back with " +
           std::to_string(read->entities.size()) + " entities instead of " +
           std::to_string(entity_count) + ". No file was written.";
  }
  return std::nullopt;
}

}  // namespace kerfwise
