#include "platform/handle.h"

namespace vorlane {
namespace {
long g_live = 0; // the GUI thread is the only one
} // namespace

long live_gui_objects() { return g_live; }
void count_gui_object_made() { ++g_live; }
void count_gui_object_released() { --g_live; }

} // namespace vorlane
