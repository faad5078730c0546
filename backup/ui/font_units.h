#pragma once

// The window and its dialog are laid out from the message font, in dialog
// units: a quarter of the font's average character width across, an eighth
// of its height down. Once the process is DPI aware, the font follows the
// system's DPI, and so does everything measured in it.

#include "platform/handle.h"

#include <windows.h>

namespace vorlane::backup {

// The font of message boxes (SPI_GETNONCLIENTMETRICS), as the system scales
// it; "MS Shell Dlg 2" where the system gives none.
UniqueFont message_font();

struct FontUnits {
    int average_width = 0; // pixels: the width of the 52 Latin letters / 52, rounded
    int height = 0;        // pixels: the font's tmHeight
    int across(int units) const { return MulDiv(units, average_width, 4); }
    int down(int units) const { return MulDiv(units, height, 8); }
};
FontUnits font_units(HFONT font);

// The size DrawText gives `text` in `font`, wrapped at `width` pixels (or on
// one line where `width` is 0), with the flags a static control draws with.
SIZE text_size(HFONT font, const wchar_t* text, int width, UINT extra_flags = 0);

} // namespace vorlane::backup
