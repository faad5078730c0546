#pragma once

#include "app/window_procedure.h"
#include "platform/handle.h"
#include "platform/png_image.h"

#include <windows.h>

namespace vorlane {

// What a picture box holds while it exists: its background colour and brush
// (the button-face colour when the box was made) and the image decoded from
// the RCDATA resource its row names (CreateWindowEx's last argument).
struct PictureBox : WindowState {
    PictureBox(HWND window, const CREATESTRUCTW& create);
    void paint(HDC dc, const RECT& client) const;

    COLORREF background = 0;
    UniqueBrush brush;
    BgraImage image;
};

// Fills the client area with the box's brush, then draws the image at its own
// size from the top-left corner, blended with the background where it is not
// opaque. What does not fit the client area is clipped.
void paint_picture_box(HDC dc, const RECT& client, const PictureBox& box);

// Per channel: alpha/255 of the pixel plus the rest of the background,
// truncated; opaque pixels stay as they are.
void blend_with_background(BgraImage& image, COLORREF background);

inline void PictureBox::paint(HDC dc, const RECT& client) const {
    paint_picture_box(dc, client, *this);
}

} // namespace vorlane
