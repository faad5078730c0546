#pragma once

#include "app/event_record.h"

#include <windows.h>

#include <cstdint>
#include <span>

namespace vorlane {

enum class ControlKind { NoteLabel, PushButton, PictureBox };

struct FontSpec {
    const wchar_t* face;
    int height; // negative: character height in pixels
};

// Position relative to the parent's client area, and size.
struct Placement {
    int left, top, width, height;
};

// One control of a window. Rows name only what differs from the defaults.
struct ControlRecord {
    const wchar_t* name = nullptr; // the designer's name, 按钮1...
    ControlKind kind = ControlKind::NoteLabel;
    std::uint32_t id = 0;
    Placement placement = {};
    const wchar_t* text = nullptr;  // nullptr: none
    const FontSpec* font = nullptr; // nullptr: DEFAULT_GUI_FONT
    bool tab_stop = false;
    int tab_order = 0;
    const wchar_t* image = nullptr; // RCDATA resource of a picture box
};

struct WindowRecord {
    std::uint32_t id = 0;
    const wchar_t* title = nullptr;
    int width = 0, height = 0; // outer size, frame included
    DWORD style = 0;           // without WS_VISIBLE: shown after the created event
    DWORD ex_style = 0;
    const wchar_t* icon = nullptr; // group icon resource
    COLORREF background = RGB(255, 255, 255);
    bool escape_closes = false;
    bool visible = false;
};

// One entry of a window description: this event of this control (or of the
// window, by the window's own identifier) runs this handler.
struct Binding {
    std::uint32_t control;
    std::int32_t event;
    Handler handler;
};

// A window as constant data: its record, its controls in form order, and
// the events bound to handlers.
struct WindowDescription {
    const WindowRecord& window;
    std::span<const ControlRecord> controls;
    std::span<const Binding> bindings;
};

// The control with this identifier, or nullptr.
inline const ControlRecord* find_control(const WindowDescription& description, std::uint32_t id) {
    for (const ControlRecord& control : description.controls)
        if (control.id == id) return &control;
    return nullptr;
}

const WindowDescription& main_window_description();

} // namespace vorlane
