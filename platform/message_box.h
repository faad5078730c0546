#pragma once

#include "platform/texts.h"

#include <windows.h>

namespace vorlane {

// A message box captioned "信息：" with no owner. Task-modal unless the style
// asks for system-modal: with no owner, that is what keeps the user from
// clicking the main window while the box is open.
int show_message(const wchar_t* text, UINT style);

} // namespace vorlane
