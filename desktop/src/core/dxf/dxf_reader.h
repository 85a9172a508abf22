// Reads the ENTITIES section of an ASCII DXF text into group pairs and entities.
//
// A pure function of the text: no file access, no state. Binary DXF is refused; any line-end
// convention (LF, CR LF, lone CR, mixed), blank lines where a group code is expected, padded
// group codes and section markers in any ASCII letter case are accepted.
//
// LIFETIME: the result never copies text. Every GroupPair::value is a view into the `text`
// passed to read_dxf, so that text must stay alive, unchanged and at the same address for as
// long as the result is used. (Moving a std::string may move its characters when the string is
// short; keep the text in a std::unique_ptr<std::string> or never move it, or use
// analyze_owned_part_drawing from drawing_analysis.h, which keeps both together.)
// Each DxfEntity::pairs is a view into the result's own `section_pairs`; the result can be
// moved (the views stay valid) but not copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/expected.h"

namespace kerfwise {

// One group code with its value: the value line with white space removed at its end only
// (leading blanks belong to the value).
struct GroupPair {
  std::int32_t code = 0;
  std::string_view value;
};

// One entity: a non-empty run of section pairs whose first pair has code 0 and carries the type
// name exactly as written (not trimmed at its start, not changed in case), followed by every
// pair with a non-zero code up to the next code-0 pair.
struct DxfEntity {
  std::span<const GroupPair> pairs;

  std::string_view raw_type() const { return pairs.front().value; }
};

struct DxfDrawing {
  // The pairs of the first ENTITIES section in file order, without the section's header pairs
  // and its closing ENDSEC pair.
  std::vector<GroupPair> section_pairs;
  // The entities in file order; pairs before the first code-0 pair are not in any entity.
  std::vector<DxfEntity> entities;
  // The HEADER section's $INSUNITS value (group 70) when the drawing states one.
  std::optional<std::int32_t> insunits;
  // The HEADER section's $ACADVER value (group 1) as written, trimmed; empty when not stated.
  std::string_view acadver;
  // The entries of the TABLES section's LAYER table, in file order: name (group 2, trimmed) and
  // colour (group 62) when the entry gives one.
  struct Layer {
    std::string_view name;
    std::optional<std::int32_t> colour;
  };
  std::vector<Layer> layers;
  // The entries of the TABLES section's LTYPE table, in file order: name (group 2, trimmed) and
  // every pair of the entry after its code-0 pair, as written.
  struct Linetype {
    std::string_view name;
    std::vector<GroupPair> pairs;
  };
  std::vector<Linetype> linetypes;

  DxfDrawing() = default;
  DxfDrawing(DxfDrawing&&) = default;
  DxfDrawing& operator=(DxfDrawing&&) = default;
  DxfDrawing(const DxfDrawing&) = delete;
  DxfDrawing& operator=(const DxfDrawing&) = delete;
};

// The reader's four failure messages. The invalid-code message continues with the line number,
// ": " and the trimmed code text.
inline constexpr std::string_view kBinaryDxfMessage =
    "Binary DXF is not supported in Part Library v1. Re-save this part as an ASCII DXF.";
inline constexpr std::string_view kInvalidGroupCodeMessage = "Invalid DXF group code near line";
inline constexpr std::string_view kNoEntitiesSectionMessage =
    "No ENTITIES section was found in this DXF.";
inline constexpr std::string_view kNoDrawableEntitiesMessage =
    "This DXF contains no drawable entities.";

// Reads `text` (the whole content of one DXF file, already checked to be UTF-8 by the caller).
// Fails with exactly one of the four messages above, the first failing step winning: binary
// DXF, then an invalid group code anywhere in the file, then no ENTITIES pairs, then no code-0
// pair among them. Linear in the size of the text; lines are never copied.
Expected<DxfDrawing> read_dxf(std::string_view text);

// Receives the entities of a drawing one at a time, in file order. The entity's pairs are valid
// only during the call.
class DxfEntitySink {
 public:
  virtual ~DxfEntitySink() = default;
  virtual void entity(const DxfEntity& entity) = 0;
};

// Receives the entities' pairs one at a time instead, so nothing of an entity is held however
// many pairs it has: each entity's code-0 pair, then its other pairs, then entity_end. A value
// is valid only during the call.
class DxfPairSink {
 public:
  virtual ~DxfPairSink() = default;
  virtual void entity_pair(const GroupPair& pair) = 0;
  virtual void entity_end() = 0;
};

struct DxfSectionFacts {
  std::size_t entity_count = 0;
  // The HEADER section's $INSUNITS value (group 70) when the drawing states one.
  std::optional<std::int32_t> insunits;
};

// read_dxf without keeping the pair list: each entity goes to `sink` as soon as it is complete,
// so only one entity's pairs are held at a time. Same failures in the same order as read_dxf;
// as the whole file is paired before the last two checks, a failure may come after entities
// were delivered, and then makes them moot. When `header` is given it receives what the header
// and tables state (its pair and entity lists stay empty).
Expected<DxfSectionFacts> read_dxf_entities(std::string_view text, DxfEntitySink& sink,
                                            DxfDrawing* header = nullptr);

// The same, pair by pair: the memory needed is the text's alone, even for one entity of millions
// of vertices.
Expected<DxfSectionFacts> read_dxf_entity_pairs(std::string_view text, DxfPairSink& sink,
                                                DxfDrawing* header = nullptr);

}  // namespace kerfwise
