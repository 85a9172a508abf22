// The picture of one stored part: reads the stored copy named by its library key from the Part
// Library folder and draws it (dxf/drawing_preview.h).
#pragma once

#include <string_view>

#include "core/dxf/drawing_preview.h"
#include "core/expected.h"
#include "core/platform.h"

namespace kerfwise {

// Fails with "Could not read " + the key + ": " + the system's text when the copy cannot be read
// as UTF-8, or with the key, ": " and the reader's message when it cannot be analysed. The key
// is made safe as for deletion, so only files directly inside the folder are read.
// With `prepare` the picture is of the drawing as prepared for cutting.
Expected<DrawingPreview> preview_library_part(Platform& platform, std::string_view library_key,
                                              bool prepare = false);

}  // namespace kerfwise
