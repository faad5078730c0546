#include "platform/handle.h"

namespace vorlane {
namespace {
long g_live = 0; // the GUI thread is the only one
long g_made = 0;
} // namespace

long live_gui_objects() { return g_live; }
long gui_objects_made() { return g_made; }
void count_gui_object_made() {
    ++g_live;
    ++g_made;
}
void count_gui_object_released() { --g_live; }

} // namespace vorlane
