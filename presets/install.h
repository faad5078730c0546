#pragma once

#include "presets/preset.h"

namespace vorlane {

inline constexpr wchar_t kInstallNotice[] =
    L"稍后提示是否导入注册表，点击是否则无效，记得在游戏前导入之后进入游戏！";

// Shows the install notice, writes the preset's script into the temporary
// folder and asks the shell to open it, so that the registry editor offers
// the import. A file that could not be written whole is never opened; that,
// and a file the shell cannot open, is told to the user.
void install_preset(const Preset& preset);

} // namespace vorlane
