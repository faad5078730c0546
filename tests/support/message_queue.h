#pragma once

#include <windows.h>

namespace vorlane::testing {

// Processes whatever waits in the queue, a WM_QUIT included, so that one
// test's leftovers never reach the next.
inline void drain_queue() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace vorlane::testing
