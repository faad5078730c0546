#pragma once

#include "platform/heap_text.h"

namespace vorlane {

// The user's temporary folder, ending in exactly one backslash, or an absent
// text when the system reports none.
HeapText temp_folder();

} // namespace vorlane
