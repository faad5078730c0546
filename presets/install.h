#pragma once

#include "platform/texts.h"
#include "presets/preset.h"

namespace vorlane {

// Shows the install notice, writes the preset's script into the temporary
// folder and asks the shell to open it, so that the registry editor offers
// the import. A file that could not be written whole is never opened; that,
// and a file the shell cannot open, is told to the user.
void install_preset(const Preset& preset);

} // namespace vorlane
