// The head that makes a Part Library job DXF readable as what it holds: a HEADER declaring the
// drawing version, the units of its copies and their extents, an LTYPE table with the sources'
// own definitions of the linetypes the copies use, and a LAYER table naming every layer the
// copies use with the sources' colours. Without it, readers take R2000 entities for R12 and lose
// their closed flags, layers and spline degrees. Pure: no file access.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dxf/drawing_analysis.h"

namespace kerfwise {

// What one stored drawing contributes to the head of a job it is repeated in.
struct CamSource {
  std::string version;                   // $ACADVER, raised to AC1015 for R2000 entities
  std::optional<std::int32_t> insunits;  // as the drawing states it
  struct Layer {
    std::string name;
    std::optional<std::int32_t> colour;  // from the drawing's LAYER table, when it gives one
  };
  std::vector<Layer> layers;  // every layer its entities use, in first use order
  // Every linetype its entities name that its LTYPE table defines, in first use order: the
  // name and the entry's pairs after its type, without handles, owner references and subclass
  // markers (the head writes its own).
  struct Linetype {
    std::string name;
    std::vector<std::pair<std::int32_t, std::string>> pairs;
  };
  std::vector<Linetype> linetypes;
  // Every text style its texts name (group 7), in first use order; the head defines each one
  // as STANDARD is defined, so no reader meets a style it has no entry for.
  std::vector<std::string> styles;
  // It holds entity types R12 does not have (LWPOLYLINE, MTEXT, SPLINE, ELLIPSE and the like),
  // which readers told nothing take for R12 and misplace.
  bool has_r2000_types = false;
  std::uint64_t entity_count = 0;
};

CamSource describe_cam_source(const DrawingAnalysis& analysis);

struct CamJobHead {
  std::string text;                      // the HEADER and TABLES sections
  std::optional<std::int32_t> insunits;  // the units it declares, if any
};

// The drawing's extents as the job's layout placed its copies.
struct JobExtents {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// The head of a job made of copies of `sources`, declaring `insunits` and `extents`: the
// highest version (AC1009 when none is stated or needed), CONTINUOUS and each source linetype
// once, each layer once (names compared ignoring ASCII case), coloured by the first source
// that gives it a colour, else 7, and STANDARD and each text style the copies name once.
// $MEASUREMENT follows the unit, for readers that take the scale from it alone.
CamJobHead cam_job_head(std::span<const CamSource* const> sources, std::int32_t insunits,
                        const JobExtents& extents);

// The $ACADVER a job without a head must declare so readers take its copies' entities for what
// they are: the highest version of the sources holding entity types after R12, nullopt when
// none does.
std::optional<std::string> plain_job_version(std::span<const CamSource* const> sources);

// Puts a HEADER declaring only `version` before the ENTITIES section of a job text that has no
// head yet.
void declare_job_version(std::string& text, std::string_view version);

// The length of one drawing unit ($INSUNITS) in metres; nullopt for unitless and unknown codes.
std::optional<double> unit_length(std::int32_t insunits);

// A unit's short name for messages ("in", "mm", ...), or its code as text.
std::string unit_name(std::int32_t insunits);

// Reads a finished job text back with the Part Library's own reader: the head must parse, the
// units must be the ones written, and the ENTITIES section must hold exactly `entity_count`
// entities. Answers the error text, or nullopt when the text is sound.
std::optional<std::string> check_cam_job_text(std::string_view text,
                                              std::optional<std::int32_t> insunits,
                                              std::uint64_t entity_count);

}  // namespace kerfwise
