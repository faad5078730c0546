/*
 * Makes the message font and measures with it, so that layouts can be sized before anything is
 * drawn. font_units gives the base for dialog units, and text_size has DrawText calculate a box
 * without drawing.
 */
#include "backup/ui/font_units.h"

namespace vorlane::backup {

UniqueFont message_font() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return UniqueFont(CreateFontIndirectW(&metrics.lfMessageFont));
    const WindowDC screen(nullptr);
    // Nine points in pixels: at 96 DPI, 9 * 96 / 72 = 12. The minus sign makes CreateFontW match
    // the character height instead of the cell height.
    const int height = -MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
    return UniqueFont(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH, L"MS Shell Dlg 2"));
}

FontUnits font_units(HFONT font) {
    // As dialogs measure their font (GdiGetCharDimensions): tmAveCharWidth
    // is too narrow for many fonts.
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const WindowDC dc(nullptr);
    const SelectGuard select(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE letters{};
    GetTextExtentPoint32W(dc, kLetters, 52, &letters);
    FontUnits units;
    // Adding 1 before halving rounds to the nearest pixel: 390 / 26 = 15, and (15 + 1) / 2 = 8 for
    // a true average of 7.5.
    units.average_width = letters.cx > 0 ? (letters.cx / 26 + 1) / 2 : 7;
    units.height = metrics.tmHeight > 0 ? metrics.tmHeight : 16;
    return units;
}

SIZE text_size(HFONT font, const wchar_t* text, int width, UINT extra_flags) {
    const WindowDC dc(nullptr);
    const SelectGuard select(dc, font);
    RECT box{0, 0, width, 0};
    const UINT flags = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS |
                       (width > 0 ? DT_WORDBREAK : DT_SINGLELINE) | extra_flags;
    DrawTextW(dc, text, -1, &box, flags);
    return {box.right - box.left, box.bottom - box.top};
}

} // namespace vorlane::backup
