// The DXF reader, the drawing analysis, the preparation for cutting and the preview on
// arbitrary bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/dxf/drawing_analysis.h"
#include "core/dxf/drawing_preparation.h"
#include "core/dxf/drawing_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kerfwise::Expected<kerfwise::DrawingAnalysis> analysis =
      kerfwise::analyze_part_drawing(text);
  if (!analysis) return 0;
  // Extents are finite or all zero, and a drawing laid out from them never lands at infinity.
  for (const double value : {analysis->min_x, analysis->min_y, analysis->max_x, analysis->max_y}) {
    if (!std::isfinite(value)) std::abort();
  }
  if (analysis->entity_codes.size() != analysis->drawing.entities.size()) std::abort();
  const kerfwise::DrawingPreview preview = kerfwise::preview_drawing(*analysis);
  if (preview.path.size() > kerfwise::kPreviewPathLimit + 1000) std::abort();

  // Whatever the reader accepts, preparing accepts too, with extents as sound.
  const kerfwise::Expected<kerfwise::AnalysedDrawing> prepared =
      kerfwise::prepare_part_drawing(text);
  if (!prepared) std::abort();
  const kerfwise::DrawingAnalysis& p = prepared->analysis;
  for (const double value : {p.min_x, p.min_y, p.max_x, p.max_y}) {
    if (!std::isfinite(value)) std::abort();
  }
  if (p.supported && (p.max_x < p.min_x || p.max_y < p.min_y)) std::abort();
  kerfwise::preview_drawing(p);

  // The store measures the prepared drawing without writing it; it must find the same.
  const kerfwise::Expected<kerfwise::DrawingFindings> found =
      kerfwise::find_in_prepared_drawing(text);
  if (!found) std::abort();
  const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  if (found->warnings != p.warnings || found->entity_types != p.entity_types ||
      found->entity_count != p.entity_count || found->supported != p.supported ||
      !same(found->min_x, p.min_x) || !same(found->min_y, p.min_y) ||
      !same(found->max_x, p.max_x) || !same(found->max_y, p.max_y) ||
      found->far_coordinate.has_value() != p.far_coordinate.has_value()) {
    std::abort();
  }
  return 0;
}
