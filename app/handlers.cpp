#include "app/handlers.h"

#include "app/site_address.h"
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

HandlerResult on_window_created(std::span<const std::int32_t>) { return open_site(); }
HandlerResult on_window_destroying(std::span<const std::int32_t>) { return open_site(); }
// No result: the press goes on to the picture box.
HandlerResult on_banner_pressed(std::span<const std::int32_t>) { return open_site(); }

HandlerResult on_high_spec_clicked(std::span<const std::int32_t>) {
    install_preset(high_spec_preset());
    return std::nullopt;
}

HandlerResult on_default_clicked(std::span<const std::int32_t>) {
    install_preset(default_preset());
    return std::nullopt;
}

} // namespace vorlane
