// What a DXF part drawing holds and whether the Part Library can repeat it safely: extents,
// entity count, entity types, warnings and the `supported` verdict, measured through the
// coordinate-group table that the job builder also uses to move geometry.
//
// A pure function of the text: no file access, no state. The only failures are the reader's
// four messages (dxf_reader.h), passed on unchanged.
//
// LIFETIME: like read_dxf, analyze_part_drawing keeps views into the `text` it is given (the
// group pair values). Keep the text alive and unmoved while the result is used, or use
// analyze_owned_part_drawing, which keeps the text on the heap beside the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/dxf/dxf_reader.h"
#include "core/dxf/entity_geometry.h"
#include "core/expected.h"

namespace kerfwise {

// The codes a job moves per entity type (CoordinateCodes, entity_geometry.h): exactly LINE,
// TEXT, SOLID, TRACE, 3DFACE (10-13 / 20-23), SPLINE (10, 11 / 20, 21), ARC, CIRCLE, ELLIPSE,
// LWPOLYLINE, POLYLINE, VERTEX, POINT, MTEXT, LEADER, XLINE, RAY (10 / 20) and SEQEND (none).
// Every other type is untranslatable: `known` false, both lists empty.
// The table row of a normalised type name (exact comparison). The returned object lives for
// the whole program.
const CoordinateCodes& coordinate_codes(std::string_view normalized_type);

// The type name as the table compares it: white space (Unicode sense) removed at both ends and
// ASCII a-z changed to upper case; other characters unchanged.
std::string normalize_entity_type(std::string_view raw_type);

// The value of a coordinate pair as a number: white space removed at both ends, then the DXF
// number syntax of dxf_number.h. nullopt when it does not parse.
std::optional<double> parse_coordinate_value(std::string_view value);

inline constexpr std::string_view kNoBoundingBoxWarning =
    "Could not determine a 2D bounding box for this drawing.";

// Coordinates beyond this (either way), and infinite ones, cannot be laid out or written as a
// job's text reads them; a drawing holding one is refused when it is stored or built.
inline constexpr double kCoordinateBound = 1e12;

// The first coordinate beyond kCoordinateBound: the entity's type, its position among the
// entities (from 1; 0 when it comes from an exploded block) and the value as written.
struct FarCoordinate {
  std::string type;
  std::size_t entity = 0;
  std::string value;
};

// "The LINE at entity 3 has a coordinate of 1e308, beyond the largest a part drawing may use
// (1e12)."
std::string far_coordinate_text(const FarCoordinate& far);

// What the analysis finds in a drawing, without its entity list.
struct DrawingFindings {
  // Distinct normalised type names, sorted by their UTF-8 bytes (3DFACE before ARC).
  std::vector<std::string> entity_types;
  // Zero, one or two texts: the untranslatable-types warning first, then kNoBoundingBoxWarning.
  std::vector<std::string> warnings;
  // Lower-left and upper-right corners of the extents; all 0 when no finite extents were found.
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
  // Every entity record, including VERTEX, SEQEND, untranslatable and blank-typed ones.
  std::size_t entity_count = 0;
  // No untranslatable type, and finite extents were found.
  bool supported = false;
  // The drawing's units from the header's $INSUNITS (units_name); "" when not stated.
  std::string_view units;
  // A coordinate too far out, when there is one.
  std::optional<FarCoordinate> far_coordinate;
};

struct DrawingAnalysis : DrawingFindings {
  // The reader's entity list, in file order, unchanged.
  DxfDrawing drawing;
  // For each entity of drawing.entities (same index), its row of the coordinate-group table;
  // an entity with a blank type line gets the empty unknown row. The job builder moves exactly
  // the codes named here.
  std::vector<const CoordinateCodes*> entity_codes;
};

// The short name of a $INSUNITS value: "in", "ft", "mm", "cm" or "m"; "" for unitless,
// other units and an absent value.
std::string_view units_name(std::optional<std::int32_t> insunits);

// Reads and analyses one drawing. A drawing whose extents come out infinite or not a number
// (an "inf" coordinate, or only "nan" coordinates) is treated as having no extents: it carries
// kNoBoundingBoxWarning, is not supported and reports all extents as 0, so nothing is ever laid
// out at infinity.
Expected<DrawingAnalysis> analyze_part_drawing(std::string_view text);

// The same findings as analyze_part_drawing, for callers that do not need the entity list: the
// text is read in one pass holding one entity at a time, so a large drawing needs no memory
// beyond its text.
Expected<DrawingFindings> find_in_part_drawing(std::string_view text);

class EntityMeasure;

// The findings measured one entity at a time, as the analysis measures them, for a drawing that
// is never held whole. Copying it keeps the measure so far, to go back to.
class FindingsMeasure {
 public:
  FindingsMeasure();
  ~FindingsMeasure();
  FindingsMeasure(const FindingsMeasure& other);
  FindingsMeasure& operator=(const FindingsMeasure& other);

  void entity(const DxfEntity& entity);
  // The same pair by pair: the entity's type, each of its pairs (its code-0 pair first), its end.
  void start(std::string_view raw_type);
  void take(const GroupPair& pair);
  void end();
  DrawingFindings finish(std::optional<std::int32_t> insunits) const;

 private:
  std::unique_ptr<EntityMeasure> measure_;
};

// A drawing's text together with its analysis. The text lives on the heap, so moving this
// object (into a map, a vector) keeps every view of the analysis valid.
struct AnalysedDrawing {
  std::unique_ptr<const std::string> text;
  DrawingAnalysis analysis;
};

Expected<AnalysedDrawing> analyze_owned_part_drawing(std::string text);

}  // namespace kerfwise
