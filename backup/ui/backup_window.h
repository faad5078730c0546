#pragma once

#include "backup/actions/actions.h"
#include "backup/history/snapshot.h"
#include "backup/ui/pending_dialog.h"
#include "platform/heap.h"

#include <windows.h>

namespace vorlane::backup {

// The history of the key as it is now: list_history of a fresh read.
HeapVector<Snapshot> list_current(const History& history);
int show_box(HWND owner, const wchar_t* text, UINT style);

// What the window calls: the program's own unless a test hands in others.
// list_current and show_box are the program's listing and boxes.
struct WindowCalls {
    HeapVector<Snapshot> (*list)(const History& history) = list_current;
    Outcome (*back_up)(const History& history) = backup::back_up;
    Outcome (*restore)(const History& history, const wchar_t* name, bool full,
                       const Asker& asker) = backup::restore;
    Pending (*find_pending)(const History& history) = backup::find_pending;
    Outcome (*clear_pending)(const History& history,
                             const Pending& pending) = backup::clear_pending;
    Outcome (*settle_pending)(const History& history, const Pending& pending,
                              Answer answer) = backup::settle_pending;
    int (*message_box)(HWND owner, const wchar_t* text, UINT style) = show_box;
    PendingChoice (*ask_pending)(HWND owner, const wchar_t* text,
                                 bool can_finish) = backup::ask_pending;
};

// The window's controls. The buttons keep the numbers of earlier releases'
// window, which scripts that drive it may name.
enum WindowControl : int {
    kPurposeId = 100,
    kKeyId = 101,
    kFolderId = 102,
    kListId = 103,
    kBackUpId = 104,
    kRestoreId = 105,
    kFullRestoreId = 106,
    kNoteId = 107,
    kListLabelId = 108,
};
inline constexpr wchar_t kWindowClass[] = L"VorlaneBackupWindow";

// The window over `history`, not yet shown: its list filled, the default
// target selected, the check for a restore left unfinished posted (it runs
// once messages are dispatched). While it lives, a pause between retries
// dispatches messages (pause_pumping). Null where it cannot be made.
HWND create_window(HINSTANCE instance, const History& history, const WindowCalls& calls = {});

// A pause between retries of a file a scanner holds (retry.h) that waits
// with MsgWaitForMultipleObjects and dispatches what arrives meanwhile, so
// the window repaints; a WM_QUIT met on the way is posted again.
void pause_pumping(DWORD milliseconds);

// Opens the window, runs its message loop until it is closed, and returns
// the exit code. Checks first that no other copy runs and that the program
// runs as the desktop's user, and says so in a box where it does not.
int run_window(HINSTANCE instance);

} // namespace vorlane::backup
