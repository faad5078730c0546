#pragma once

#include <windows.h>

namespace vorlane {

// Blocks in GetMessage while nothing happens; returns the wParam of the
// WM_QUIT that ends it. Returns at once if no loaded window is left.
int run_message_loop();
bool loop_started();

// Processes the messages already waiting, as the loop does, without waiting
// for new ones; stops at a WM_QUIT, which stays in the queue.
void pump_waiting_messages();

// The loaded window's look at a message before it is translated and
// dispatched: Tab and Shift+Tab move the focus, Escape closes the window, and
// mouse and keyboard messages raise their events. True: consumed.
bool pre_translate(const MSG& message);

} // namespace vorlane
