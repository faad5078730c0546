/*
 * Decodes a control's picture once, when its window is created, and draws from the kept pixels at
 * each paint. The window procedure builds the state, which finds its ControlRecord in the creation
 * parameter. Painting fills the client area, then blends a copy of the image and puts it on top.
 */
#include "app/picture_box.h"

#include "app/window_classes.h"
#include "app/window_description.h"
#include "app/window_procedure.h"
#include "platform/embedded_data.h"

namespace vorlane {

void blend_with_background(BgraImage& image, COLORREF background) {
    // Blue first, to match the byte order of the pixels. With alpha 128, a channel of 200 over 240
    // gives (25600 + 30480) / 255 = 219.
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

    // Blending keeps the alpha, so doing it again on the stored image would pull translucent
    // pixels further towards the background at each paint.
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
    // Declared last, so destroyed first, while the DC and the bitmap still exist.
    const SelectGuard selected(memory.get(), bitmap.get());
    StretchBlt(dc, 0, 0, copy.width, copy.height, memory.get(), 0, 0, copy.width, copy.height,
               SRCCOPY);
}

PictureBox::PictureBox(HWND, const CREATESTRUCTW& create)
    : background(GetSysColor(COLOR_BTNFACE)), brush(CreateSolidBrush(background)) {
    // Without a record or an image name the image stays empty and only the background is painted.
    const auto* record = static_cast<const ControlRecord*>(create.lpCreateParams);
    if (record && record->image) image = decode_png(embedded_data(record->image));
}

LRESULT CALLBACK picture_box_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return window_procedure<PictureBox>(window, message, wparam, lparam);
}

} // namespace vorlane
