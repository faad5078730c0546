/*
 * Holds events before the windows are dropped, and uninitialises OLE last.
 */
#include "app/shutdown.h"

#include "app/event_hold.h"
#include "app/loaded_windows.h"

#include <ole2.h>

namespace vorlane {

void shut_down() {
    hold_events_for_good();
    drop_loaded_windows();
    OleUninitialize();
}

} // namespace vorlane
