#include "backup/ui/font_units.h"

namespace vorlane::backup {
namespace {

// A screen DC with `font` selected, for measuring.
class MeasuringDC {
  public:
    explicit MeasuringDC(HFONT font) : dc_(GetDC(nullptr)), select_(dc_, font) {}
    ~MeasuringDC() { ReleaseDC(nullptr, dc_); }
    MeasuringDC(const MeasuringDC&) = delete;
    MeasuringDC& operator=(const MeasuringDC&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_;
    SelectGuard select_;
};

} // namespace

UniqueFont message_font() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return UniqueFont(CreateFontIndirectW(&metrics.lfMessageFont));
    HDC screen = GetDC(nullptr);
    const int height = -MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return UniqueFont(CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH, L"MS Shell Dlg 2"));
}

FontUnits font_units(HFONT font) {
    // As dialogs measure their font (GdiGetCharDimensions): tmAveCharWidth
    // is too narrow for many fonts.
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const MeasuringDC dc(font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    SIZE letters{};
    GetTextExtentPoint32W(dc.get(), kLetters, 52, &letters);
    FontUnits units;
    units.average_width = letters.cx > 0 ? (letters.cx / 26 + 1) / 2 : 7;
    units.height = metrics.tmHeight > 0 ? metrics.tmHeight : 16;
    return units;
}

SIZE text_size(HFONT font, const wchar_t* text, int width, UINT extra_flags) {
    const MeasuringDC dc(font);
    RECT box{0, 0, width, 0};
    const UINT flags = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS |
                       (width > 0 ? DT_WORDBREAK : DT_SINGLELINE) | extra_flags;
    DrawTextW(dc.get(), text, -1, &box, flags);
    return {box.right - box.left, box.bottom - box.top};
}

} // namespace vorlane::backup
