#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vorlane {

// The record in which every event travels: who raised it, which event, its
// arguments, and the handler's answer.
struct EventRecord {
    std::uint32_t window = 0;  // identifier of the raising window
    std::uint32_t control = 0; // the control's identifier, or the window's own
    std::int32_t event = 0;
    std::int32_t arg_count = 0; // 0 to 5
    std::int32_t args[5] = {};
    std::int32_t has_result = 0; // set by the dispatcher
    std::int32_t result = 0;     // 0 stands for false
};

// Event numbers. Window and control events share the small numbers; mouse and
// keyboard events, raised for the window or any control, are negative.
namespace event {
inline constexpr std::int32_t created = 0;
inline constexpr std::int32_t may_close = 1;
inline constexpr std::int32_t will_be_destroyed = 2;
inline constexpr std::int32_t moved = 3;
inline constexpr std::int32_t resized = 4;
inline constexpr std::int32_t got_focus = 5;
inline constexpr std::int32_t close_requested = 12;

inline constexpr std::int32_t clicked = 0;

inline constexpr std::int32_t left_button_down = -1;
inline constexpr std::int32_t right_button_down = -2;
inline constexpr std::int32_t double_clicked = -3;
inline constexpr std::int32_t left_button_up = -4;
inline constexpr std::int32_t right_button_up = -5;
inline constexpr std::int32_t mouse_moved = -6;
inline constexpr std::int32_t wheel_turned = -7;
inline constexpr std::int32_t key_down = -8;
inline constexpr std::int32_t key_up = -9;
inline constexpr std::int32_t character = -10;
} // namespace event

// One of the window's own events.
constexpr EventRecord window_event(std::uint32_t window, std::int32_t number) {
    EventRecord record;
    record.window = window;
    record.control = window;
    record.event = number;
    return record;
}

// An event of one of the window's controls.
constexpr EventRecord control_event(std::uint32_t window, std::uint32_t control,
                                    std::int32_t number) {
    EventRecord record;
    record.window = window;
    record.control = control;
    record.event = number;
    return record;
}

// The handler answered false: the window stays open, the press goes no
// further.
constexpr bool vetoed(const EventRecord& record) { return record.has_result && record.result == 0; }

// The arguments the record counts, at most five.
constexpr std::span<const std::int32_t> arguments(const EventRecord& record) {
    const int count = record.arg_count < 0 ? 0 : record.arg_count > 5 ? 5 : record.arg_count;
    return {record.args, static_cast<std::size_t>(count)};
}

// A handler gets the record of the event it is bound to, and reports a
// result or none.
using HandlerResult = std::optional<std::int32_t>;
using Handler = HandlerResult (*)(const EventRecord& record);

} // namespace vorlane
