#pragma once

#include "app/window_description.h"

#include <windows.h>

namespace vorlane {

// The font for the face and height (weight 400, proof quality), or DEFAULT_GUI_FONT's handle (not
// owned) if it cannot be made.
HFONT make_font_or_default(const FontSpec& spec, bool* made);

} // namespace vorlane
