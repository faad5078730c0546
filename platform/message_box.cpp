/*
 * Settles the style's modality, then hands the box to shell() and returns its answer.
 */
#include "platform/message_box.h"

#include "platform/shell.h"

namespace vorlane {

int show_message(const wchar_t* text, UINT style) {
    if (!(style & MB_SYSTEMMODAL)) style |= MB_TASKMODAL;
    return shell().message_box(text, kMessageCaption, style);
}

} // namespace vorlane
