#pragma once

#include "platform/handle.h"

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vorlane::testing {

// A window's client area as it is on the screen, after a full repaint of the
// window and its controls.
class Screenshot {
  public:
    explicit Screenshot(HWND window) {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        RECT client;
        GetClientRect(window, &client);
        width_ = client.right;
        height_ = client.bottom;
        pixels_.resize(static_cast<std::size_t>(width_) * height_);

        HDC screen = GetDC(window);
        {
            const UniqueMemoryDC memory(CreateCompatibleDC(screen));
            const UniqueBitmap bitmap(CreateCompatibleBitmap(screen, width_, height_));
            {
                const SelectGuard selected(memory.get(), bitmap.get());
                BitBlt(memory.get(), 0, 0, width_, height_, screen, 0, 0, SRCCOPY);
            }
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = width_;
            info.bmiHeader.biHeight = -height_;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            GetDIBits(memory.get(), bitmap.get(), 0, height_, pixels_.data(), &info,
                      DIB_RGB_COLORS);
        }
        ReleaseDC(window, screen);
    }

    // As a COLORREF (0x00BBGGRR). A point outside the client area throws
    // (std::out_of_range), which fails the test that asked.
    COLORREF at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            throw std::out_of_range("no pixel there in the client area");
        const std::uint32_t rgb = pixels_[static_cast<std::size_t>(y) * width_ + x];
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }

    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

} // namespace vorlane::testing
