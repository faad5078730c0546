#include "app/fatal_error.h"

#include "app/event_hold.h"
#include "app/shutdown.h"
#include "platform/shell.h"
#include "platform/texts.h"

#include <windows.h>

namespace vorlane {

void report_fatal_error(const wchar_t* message) {
    hold_events_for_good();
    // A fixed buffer: the report must not need the heap it may be about.
    wchar_t text[512];
    lstrcpynW(text, kFatalErrorLead, ARRAYSIZE(text));
    const int used = lstrlenW(text);
    lstrcpynW(text + used, message, ARRAYSIZE(text) - used);
    // Not task-modal: the box has no owner and leaves the window enabled, but
    // with events held nothing the user does there runs anything.
    shell().message_box(text, kFatalErrorCaption, MB_ICONERROR | MB_OK);
    shut_down();
    ExitProcess(static_cast<UINT>(-1));
}

void report_out_of_memory(std::size_t bytes) {
    wchar_t message[96];
    wsprintfW(message, kOutOfMemoryFormat, static_cast<unsigned long>(bytes));
    report_fatal_error(message);
}

} // namespace vorlane
