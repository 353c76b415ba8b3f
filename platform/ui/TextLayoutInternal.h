// Pango layouts built from a TextStyle: shared by measuring and the renderer.
// Internal to the toolkit.
#pragma once

#include <pango/pangocairo.h>

#include "platform/ui/Font.h"

namespace zentu::ui::detail {

// The font description of a toolkit font (caller frees it).
PangoFontDescription* fontDescription(const Font& font);
// A layout for the text textStyle in the given context (caller unrefs it). Without
// nativeStrikethrough the struck runs are left plain (the renderer draws its own line).
PangoLayout* makeLayout(PangoContext* context, const TextStyle& textStyle, bool nativeStrikethrough = true);
// Logical size of the first maxLines lines of a layout, in points.
Size layoutSize(PangoLayout* layout, int maxLines);
// Font options used everywhere (no hinting, so sizes do not depend on the scale).
void applyFontOptions(PangoContext* context);
// The calling thread's measuring context.
PangoContext* measuringContext();

}  // namespace zentu::ui::detail
