#include "app/note_label.h"

#include "app/window_classes.h"
#include "platform/handle.h"
#include "platform/heap_text.h"

namespace vorlane {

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

HFONT make_font_or_default(const FontSpec& spec, bool* made) {
    const LOGFONTW description = describe_font(spec);
    HFONT font = CreateFontIndirectW(&description);
    *made = font != nullptr;
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void paint_note_label(HWND label, HDC dc, const RECT& area, const FontSpec* spec) {
    if (IsRectEmpty(&area)) return;
    RECT client;
    GetClientRect(label, &client);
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
    DrawTextW(dc, text.get(), -1, &client, kNoteTextFormat);
}

LRESULT CALLBACK note_label_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        break;
    }
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the whole label
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        auto* record =
            reinterpret_cast<const ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_PAINT) {
            const PaintDC dc(window);
            if (record) paint_note_label(window, dc, dc.area(), record->font);
        } else if (record) {
            RECT client;
            GetClientRect(window, &client);
            paint_note_label(window, reinterpret_cast<HDC>(wparam), client, record->font);
        }
        return 0;
    }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace vorlane
