#include "core/part_library/part_preview.h"

#include <string>

#include "core/dxf/drawing_analysis.h"
#include "core/dxf/drawing_preparation.h"
#include "core/files/file_io.h"
#include "core/files/sanitize_path.h"
#include "core/nesting/part_outline.h"
#include "core/part_library/drawing_file.h"
#include "core/part_library/store.h"

namespace kerfwise {
namespace {

// The picture, with the size of the outline the drawing would be nested by.
DrawingPreview picture_with_outline(const DrawingAnalysis& analysis) {
  DrawingPreview preview = preview_drawing(analysis);
  const PartOutline outline = part_outline(analysis, kDefaultFlatteningTolerance);
  preview.outline = DrawingPreview::OutlineSize{outline.max_x - outline.min_x,
                                                outline.max_y - outline.min_y, outline.closed};
  return preview;
}

}  // namespace

Expected<DrawingPreview> preview_library_part(Platform& platform, std::string_view library_key,
                                              bool prepare) {
  Expected<std::filesystem::path> folder = locate_part_library_folder(platform);
  if (!folder) return fail(folder.error());
  const std::string name = sanitize_path_part(library_key);
  if (prepare) {
    const Expected<DrawingFileText> file = read_drawing_file(*folder / name);
    if (!file) return fail("Could not read " + name + ": " + file.error());
    const Expected<AnalysedDrawing> prepared = prepare_part_drawing(file->text());
    if (!prepared) return fail(name + ": " + prepared.error());
    return picture_with_outline(prepared->analysis);
  }
  Expected<std::string> text = read_utf8_file(*folder / name);
  if (!text) return fail("Could not read " + name + ": " + text.error());
  const Expected<DrawingAnalysis> analysis = analyze_part_drawing(*text);
  if (!analysis) return fail(name + ": " + analysis.error());
  return picture_with_outline(*analysis);
}

}  // namespace kerfwise
