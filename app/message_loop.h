#pragma once

#include <windows.h>

namespace vorlane {

// Blocks in GetMessage while nothing happens; returns the wParam of the
// WM_QUIT that ends it. Returns at once if no loaded window is left.
int run_message_loop();
bool loop_started();

// WM_KEYDOWN (0x0100) to 0x0108: the messages that pre_translate leaves
// alone while the window they are for is disabled.
bool is_keyboard_message(UINT message);

// The loaded window's look at a message before it is translated and
// dispatched: Tab and Shift+Tab move the focus, Escape closes the window, and
// mouse and keyboard messages raise their events. True: consumed.
bool pre_translate(const MSG& message);

} // namespace vorlane
