// Prepares a part drawing for cutting: blocks (INSERT) exploded into plain entities, annotation
// (hatches, dimensions, leaders, viewports, attributes, images, wipeouts, tables, underlays) left
// out, mirrored entities written in world coordinates, and the extents measured by the true
// geometry (true_extents.h). The result is an ordinary analysed drawing whose entities the job
// builder repeats and moves through the coordinate-group table as usual.
//
// A pure function of the text, off unless the shop turns it on: without it drawings are
// analysed and repeated exactly as stored.
#pragma once

#include <string_view>

#include "core/dxf/drawing_analysis.h"
#include "core/expected.h"

namespace kerfwise {

// Above this many bytes of prepared text an INSERT is not exploded (it stays, unsupported), so a
// large array of a large block cannot run the program out of memory.
inline constexpr std::size_t kPreparedTextLimit = std::size_t{64} * 1024 * 1024;

// The prepared drawing: `text` is a small DXF (HEADER with the source's version and units, its
// LAYER table, the prepared ENTITIES) and `analysis` its analysis, whose findings are those of
// the stored drawing as the shop should see them: the stored drawing's entity count and types,
// the true extents, and the warnings (untranslatable types still there, then "Left out of jobs:
// HATCH ×3, ..." , then the bounding-box warning). Fails only with the reader's messages.
Expected<AnalysedDrawing> prepare_part_drawing(std::string_view text);

// The findings of prepare_part_drawing's analysis, exactly, for callers that need no entities:
// the drawing is rewritten and measured one entity at a time, and beside the text only its
// blocks (bounded) and the entity being rewritten are held; an entity written as stored is not
// held at all once it is too large to hold, at the price of reading the drawing twice. Only an
// INSERT or a mirrored entity is always held whole.
Expected<DrawingFindings> find_in_prepared_drawing(std::string_view text);

// Analyses a drawing for a job: prepared when `prepare` is set, otherwise exactly as
// analyze_part_drawing (then `text` of the result is empty and the analysis views `text`).
Expected<AnalysedDrawing> analyze_job_drawing(std::string_view text, bool prepare);

// A job text that holds non-ASCII characters gets a HEADER declaring a version whose texts are
// UTF-8 (AC1021), put before its ENTITIES section; an ASCII text, or one that already opens
// with a HEADER, is left as it is.
void declare_utf8_job_text(std::string& text);

}  // namespace kerfwise
