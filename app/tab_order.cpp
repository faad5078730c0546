#include "app/tab_order.h"

namespace vorlane {
namespace {

bool usable_tab_stop(HWND window, const ControlRecord& control) {
    HWND child = GetDlgItem(window, static_cast<int>(control.id));
    return control.tab_stop && child && IsWindowVisible(child) && IsWindowEnabled(child);
}

} // namespace

HWND first_focus_control(HWND window, const WindowDescription& description) {
    HWND choice = nullptr;
    int lowest = 0;
    for (auto it = description.controls.rbegin(); it != description.controls.rend(); ++it) {
        if (!usable_tab_stop(window, *it)) continue;
        if (!choice || it->tab_order < lowest) {
            choice = GetDlgItem(window, static_cast<int>(it->id));
            lowest = it->tab_order;
        }
    }
    return choice;
}

HWND next_tab_stop(HWND window, const WindowDescription& description, HWND from, bool backwards) {
    // Tab order: by tab-order value, equal values in form order. Stops are
    // compared by (value, form position); no list is needed for so few.
    const std::span<const ControlRecord> controls = description.controls;
    const auto earlier = [&](std::size_t a, std::size_t b) {
        return controls[a].tab_order < controls[b].tab_order ||
               (controls[a].tab_order == controls[b].tab_order && a < b);
    };
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (usable_tab_stop(window, controls[i]) &&
            GetDlgItem(window, static_cast<int>(controls[i].id)) == from) {
            current = i;
            break;
        }
    // The nearest stop past the current one in the direction of travel, or,
    // wrapping around, the first (last) stop of all.
    std::size_t next = kNone;
    std::size_t wrap = kNone;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (!usable_tab_stop(window, controls[i])) continue;
        if (wrap == kNone || (backwards ? earlier(wrap, i) : earlier(i, wrap))) wrap = i;
        if (current == kNone || i == current) continue;
        if (backwards ? earlier(i, current) : earlier(current, i))
            if (next == kNone || (backwards ? earlier(next, i) : earlier(i, next))) next = i;
    }
    const std::size_t chosen = next != kNone ? next : wrap;
    return chosen == kNone ? nullptr : GetDlgItem(window, static_cast<int>(controls[chosen].id));
}

} // namespace vorlane
