// Lays out copies of stored part drawings in rows of eight and writes them as one job DXF text.
// Pure: no file access.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/dxf/drawing_analysis.h"

namespace kerfwise {

// What a copy keeps of its drawing's references to tables. A job without tables (the plain
// form) defines no text style or linetype, so its copies name none beyond the ones every reader
// has; the CAM form's head defines the styles the copies name and the linetypes their drawings
// define. A nested job writes its own layer SHEET, so a drawing's layer of that name is renamed.
struct CopyReferences {
  bool styles = false;
  std::vector<std::string>
      linetypes;  // defined for the copies (besides BYLAYER, BYBLOCK, CONTINUOUS)
  bool rename_job_layers = false;
};

// The layer a nested job draws its sheet outline on.
inline constexpr std::string_view kSheetLayer = "SHEET";

enum class PairFate : std::uint8_t { keep, drop, rename };

// What becomes of one pair of an entity of a normalised type under `references`.
PairFate copy_pair_fate(const CopyReferences& references, std::string_view type,
                        const GroupPair& pair);

// A drawing's layer named like one of the job's own, as its copies name it: "PART-" + name.
std::string renamed_layer(std::string_view name);

// Whether a layer name is one a nested job writes itself.
bool is_job_layer(std::string_view name);

// One stored drawing prepared for repeating. Every kept pair is pre-written as text once; only
// the coordinates that the coordinate-group table names stay open, to be moved per copy.
// A scalable template also keeps open the lengths that are no coordinates (radii, heights,
// widths, Z values), so that a copy can be drawn in another unit, and writes what it moves at
// full precision.
class CopyTemplate {
 public:
  explicit CopyTemplate(const DrawingAnalysis& analysis, bool scalable = false,
                        const CopyReferences& references = {});

  // Appends the drawing's entities, scaled about the origin by `scale` (only a scalable
  // template scales; 1 writes every length as stored) and then moved by (dx, dy), to `out`.
  void append_copy(std::string& out, double dx, double dy, double scale = 1) const;

  double min_x() const { return min_x_; }
  double min_y() const { return min_y_; }
  // The measured extents' far corner.
  double max_x() const { return max_x_; }
  double max_y() const { return max_y_; }
  // Extents, at least 0.01 each way, so even a single point advances the cursor.
  double width() const { return width_; }
  double height() const { return height_; }
  // Bytes of one copy as stored (moved coordinates may come out a little longer or shorter).
  std::uint64_t text_size() const { return text_size_; }

 private:
  enum class Axis : std::uint8_t { x, y, length };
  struct Coordinate {
    std::size_t literal_end;  // text_ up to here is written before this coordinate
    double value;
    // The value as stored, in stored_values_: written when the moved value is not finite.
    std::size_t stored_begin;
    std::size_t stored_size;
    Axis axis;
  };

  std::string text_;
  std::string stored_values_;
  std::vector<Coordinate> coordinates_;
  double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0, width_ = 0, height_ = 0;
  std::uint64_t text_size_ = 0;
  bool precise_ = false;  // moved coordinates keep every digit (the CAM form)
};

struct ProductionLine {
  const CopyTemplate* drawing = nullptr;
  std::uint32_t quantity = 0;
  std::string_view library_key;     // the stored drawing's key, as requested
  std::string_view part_number;     // as requested, for messages
  double scale = 1;                 // from the drawing's units to the file's
  std::string_view file_name = {};  // the stored part's file name when requested, for messages
};

// One copy as placed: its production line (an index into the group's lines) and the offset
// added to that line's drawing's coordinates.
struct PlacedCopy {
  std::size_t line = 0;
  double x = 0;
  double y = 0;
  double rotation = 0;  // degrees, about the drawing's origin, before the offset (nested jobs)
};

struct LaidOutGroup {
  std::string text;                // the whole job DXF
  std::uint32_t pieces = 0;        // copies placed
  std::vector<PlacedCopy> copies;  // in file order
  // The text reached the limit it was given before every copy was placed: `text` is incomplete
  // and `projected_size` is the size the whole text would have had, projected from the copies
  // written so far.
  bool stopped = false;
  double projected_size = 0;
};

// The size of a group's job DXF text from each copy's stored size; a double, since quantities
// up to 2^32 - 1 times large drawings would overflow any integer count.
double estimate_job_text_size(std::span<const ProductionLine> lines);

// Places the lines' copies left to right in rows of at most eight, rows stacked upwards, each
// copy `spacing` from the next and each row `spacing` above the tallest copy below it. Stops as
// soon as the text would be longer than `text_limit` bytes: moved coordinates can be much
// longer than stored ones, so only the written text tells.
LaidOutGroup lay_out_group(std::span<const ProductionLine> lines, double spacing,
                           std::uint64_t text_limit = std::numeric_limits<std::uint64_t>::max());

// The last check before a job DXF may be saved: the ENTITIES wrapper and whole code/value pairs.
// Answers the error text, or nullopt when the text is sound.
std::optional<std::string> check_job_dxf_text(std::string_view text);

}  // namespace kerfwise
