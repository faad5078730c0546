#pragma once

#include "app/event_record.h"

namespace vorlane {

// The main window's own handlers; each opens the site address.
HandlerResult on_window_created(std::span<const std::int32_t> args);
HandlerResult on_window_destroying(std::span<const std::int32_t> args);
HandlerResult on_banner_pressed(std::span<const std::int32_t> args);

// The preset buttons' clicks.
HandlerResult on_high_spec_clicked(std::span<const std::int32_t> args);
HandlerResult on_default_clicked(std::span<const std::int32_t> args);

} // namespace vorlane
