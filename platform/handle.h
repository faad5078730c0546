#pragma once

#include <windows.h>

#include <utility>

namespace vorlane {

// Live GDI/USER objects made through the wrappers below, for leak checks:
// Wine's GetGuiResources always answers 0, so the program keeps its own count.
long live_gui_objects();
// All objects the wrappers have taken over so far, released or not: a check
// can see that the counting really happened.
long gui_objects_made();
void count_gui_object_made();
void count_gui_object_released();

// Owns one handle and releases it exactly once. Move-only: a copy would
// release the same handle twice.
template <typename H, auto Release> class Unique {
  public:
    Unique() = default;
    explicit Unique(H handle) : handle_(handle) {
        if (handle_) count_gui_object_made();
    }
    Unique(Unique&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Unique& operator=(Unique&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, nullptr), false);
        return *this;
    }
    Unique(const Unique&) = delete;
    Unique& operator=(const Unique&) = delete;
    ~Unique() { reset(nullptr, false); }

    H get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

    void reset(H handle = nullptr, bool count = true) {
        if (handle_) {
            Release(handle_);
            count_gui_object_released();
        }
        handle_ = handle;
        if (handle_ && count) count_gui_object_made();
    }

  private:
    H handle_ = nullptr;
};

inline void delete_gdi_object(HGDIOBJ object) { DeleteObject(object); }
inline void destroy_icon(HICON icon) { DestroyIcon(icon); }
inline void delete_dc(HDC dc) { DeleteDC(dc); }

using UniqueFont = Unique<HFONT, delete_gdi_object>;
using UniqueBrush = Unique<HBRUSH, delete_gdi_object>;
using UniqueBitmap = Unique<HBITMAP, delete_gdi_object>;
using UniqueIcon = Unique<HICON, destroy_icon>;
using UniqueMemoryDC = Unique<HDC, delete_dc>;

// Selects an object into a DC and puts the previous one back on exit.
class SelectGuard {
  public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectGuard() {
        if (old_) SelectObject(dc_, old_);
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

  private:
    HDC dc_;
    HGDIOBJ old_;
};

// BeginPaint/EndPaint for one WM_PAINT.
class PaintDC {
  public:
    explicit PaintDC(HWND window) : window_(window) { dc_ = BeginPaint(window, &ps_); }
    ~PaintDC() { EndPaint(window_, &ps_); }
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;

    operator HDC() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
    PAINTSTRUCT ps_{};
};

// GetDC/ReleaseDC: a window's DC, or the screen's for nullptr, to measure
// text in.
class WindowDC {
  public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    operator HDC() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
};

} // namespace vorlane
