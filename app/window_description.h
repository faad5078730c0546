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

struct ControlRecord {
    const wchar_t* name;
    ControlKind kind;
    std::uint32_t id;
    Placement placement;
    const wchar_t* text;  // nullptr: none
    const FontSpec* font; // nullptr: none
    bool tab_stop;
    int tab_order;
    const wchar_t* image; // RCDATA resource of a picture box, or nullptr
};

struct WindowRecord {
    std::uint32_t id;
    const wchar_t* title;
    int width, height; // outer size, frame included
    DWORD style;       // without WS_VISIBLE: shown after the created event
    DWORD ex_style;
    const wchar_t* icon; // group icon resource
    COLORREF background;
    bool escape_closes;
    bool enter_moves_focus;
    bool f1_opens_help;
    bool visible;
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
