#pragma once

#include "app/window_description.h"

#include <windows.h>

namespace vorlane {

// How the note's text is laid out: left-aligned, word-wrapped, not clipped
// to the label, "&" taken as a prefix. DT_VCENTER changes nothing without
// DT_SINGLELINE.
inline constexpr UINT kNoteTextFormat = DT_LEFT | DT_WORDBREAK | DT_VCENTER | DT_NOCLIP;

// Paints the note label: button-face background, then its window text in
// black, left-aligned and word-wrapped, in a font made for this paint only
// (DEFAULT_GUI_FONT when the label has none).
void paint_note_label(HWND label, HDC dc, const RECT& client, const FontSpec* font);

// A LOGFONT for the face and height, weight 400, proof quality.
LOGFONTW describe_font(const FontSpec& spec);
// The font, or DEFAULT_GUI_FONT's handle (not owned) if it cannot be made.
HFONT make_font_or_default(const FontSpec& spec, bool* made);

} // namespace vorlane
