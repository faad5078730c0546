#pragma once

#include "app/event_record.h"

namespace vorlane {

// The main window's own handlers; each opens the site address.
HandlerResult on_window_created(const EventRecord& record);
HandlerResult on_window_destroying(const EventRecord& record);
HandlerResult on_banner_pressed(const EventRecord& record);

// A preset button's click: installs the preset that names the button.
HandlerResult on_preset_clicked(const EventRecord& record);

} // namespace vorlane
