#include "app/picture_box.h"

#include "app/window_classes.h"
#include "app/window_description.h"
#include "platform/embedded_data.h"

#include <new>

namespace vorlane {

void blend_with_background(BgraImage& image, COLORREF background) {
    const unsigned back[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const unsigned alpha = image.pixels[i + 3];
        if (alpha == 255) continue;
        for (int c = 0; c < 3; ++c)
            image.pixels[i + c] = static_cast<std::uint8_t>(
                (alpha * image.pixels[i + c] + (255 - alpha) * back[c]) / 255);
    }
}

void paint_picture_box(HDC dc, const RECT& client, const PictureBox& box) {
    FillRect(dc, &client, box.brush.get());
    if (box.image.empty()) return;

    BgraImage copy{box.image.width, box.image.height,
                   HeapArray<std::uint8_t>(box.image.pixels.size())};
    CopyMemory(copy.pixels.data(), box.image.pixels.data(), box.image.pixels.size());
    blend_with_background(copy, box.background);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = copy.width;
    info.bmiHeader.biHeight = -copy.height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    const UniqueBitmap bitmap(
        CreateDIBitmap(dc, &info.bmiHeader, CBM_INIT, copy.pixels.data(), &info, DIB_RGB_COLORS));
    const UniqueMemoryDC memory(CreateCompatibleDC(dc));
    if (!bitmap || !memory) return;
    const SelectGuard selected(memory.get(), bitmap.get());
    StretchBlt(dc, 0, 0, copy.width, copy.height, memory.get(), 0, 0, copy.width, copy.height,
               SRCCOPY);
}

LRESULT CALLBACK picture_box_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* box = reinterpret_cast<PictureBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* record = static_cast<const ControlRecord*>(create->lpCreateParams);
        box = new (std::nothrow) PictureBox;
        if (!box) return FALSE;
        if (record && record->image) box->image = decode_png(embedded_data(record->image));
        box->background = GetSysColor(COLOR_BTNFACE);
        box->brush = UniqueBrush(CreateSolidBrush(box->background));
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
        break;
    }
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete box;
        break;
    case WM_ERASEBKGND:
        return 1; // WM_PAINT fills the whole box
    case WM_PAINT: {
        const PaintDC dc(window);
        RECT client;
        GetClientRect(window, &client);
        if (box) paint_picture_box(dc, client, *box);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(window, &client);
        if (box) paint_picture_box(reinterpret_cast<HDC>(wparam), client, *box);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace vorlane
