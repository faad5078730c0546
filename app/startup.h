#pragma once

#include "app/window_description.h"

namespace vorlane {

// The start routine: records the process heap, makes running out of memory a
// fatal error, initialises OLE, makes the executable's folder the current
// directory, loads the window and runs the message loop. Returns the loop's exit code (0) once the
// window is gone; a window that cannot be made ends the process through the fatal error report.
int start(const WindowDescription& description);

// Creates the window hidden while events are held, raises created, moved and
// resized, then shows it. False if the window or a control cannot be made.
bool load_window(const WindowDescription& description);

} // namespace vorlane
