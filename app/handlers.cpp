#include "app/handlers.h"

#include "app/loaded_windows.h"
#include "app/site_address.h"
#include "app/window_description.h"
#include "platform/shell.h"
#include "presets/install.h"
#include "presets/preset.h"

namespace vorlane {
namespace {
HandlerResult open_site() {
    shell().open_web_address(kSiteAddress); // a missing browser is not reported
    return std::nullopt;
}
} // namespace

HandlerResult on_window_created(const EventRecord&) { return open_site(); }
HandlerResult on_window_destroying(const EventRecord&) { return open_site(); }
// No result: the press goes on to the picture box.
HandlerResult on_banner_pressed(const EventRecord&) { return open_site(); }

HandlerResult on_preset_clicked(const EventRecord& record) {
    // The preset table names each preset's button as the window description
    // names its controls.
    const WindowDescription* description = loaded_description(record.window);
    const ControlRecord* button =
        description ? find_control(*description, record.control) : nullptr;
    if (const Preset* preset = button ? preset_for_button(button->name) : nullptr)
        install_preset(*preset);
    return std::nullopt;
}

} // namespace vorlane
