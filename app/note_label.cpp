#include "app/note_label.h"

#include "app/window_classes.h"
#include "app/window_procedure.h"
#include "platform/handle.h"
#include "platform/heap_text.h"

namespace vorlane {
namespace {

// How the note's text is laid out: left-aligned, word-wrapped, not clipped
// to the label, "&" taken as a prefix. DT_VCENTER changes nothing without
// DT_SINGLELINE.
constexpr UINT kNoteTextFormat = DT_LEFT | DT_WORDBREAK | DT_VCENTER | DT_NOCLIP;

LOGFONTW describe_font(const FontSpec& spec) {
    LOGFONTW font = {};
    font.lfHeight = spec.height;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = PROOF_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH;
    lstrcpynW(font.lfFaceName, spec.face, LF_FACESIZE);
    return font;
}

} // namespace

HFONT make_font_or_default(const FontSpec& spec, bool* made) {
    const LOGFONTW description = describe_font(spec);
    HFONT font = CreateFontIndirectW(&description);
    *made = font != nullptr;
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

namespace {

// Button-face background, then the window text in black, in a font made for
// this paint only (DEFAULT_GUI_FONT when the label has none).
void paint_note_label(HWND label, HDC dc, const RECT& client, const FontSpec* spec) {
    if (IsRectEmpty(&client)) return;
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));

    const int length = GetWindowTextLengthW(label);
    if (length == 0) return;
    HeapText text = HeapText::with_length(length);
    if (GetWindowTextW(label, text.data(), length + 1) == 0) return;

    bool made = false;
    HFONT handle = spec ? make_font_or_default(*spec, &made)
                        : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const UniqueFont font(made ? handle : nullptr);
    const SelectGuard selected(dc, handle);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT box = client; // DrawText's rectangle is in and out
    DrawTextW(dc, text.get(), -1, &box, kNoteTextFormat);
}

// A label keeps the font its row names; CreateWindowEx's last argument is
// the row.
struct NoteLabel : WindowState {
    NoteLabel(HWND window, const CREATESTRUCTW& create) : window(window) {
        const auto* record = static_cast<const ControlRecord*>(create.lpCreateParams);
        font = record ? record->font : nullptr;
    }
    void paint(HDC dc, const RECT& client) const { paint_note_label(window, dc, client, font); }

    HWND window;
    const FontSpec* font = nullptr;
};

} // namespace

LRESULT CALLBACK note_label_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return window_procedure<NoteLabel>(window, message, wparam, lparam);
}

} // namespace vorlane
