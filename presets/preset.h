#pragma once

#include <cstdint>
#include <span>

namespace vorlane {

// One registry preset: the name of the button that installs it (as the
// window description names its controls), the name of the file
// written into the temporary folder, and the registry script's bytes
// (UTF-16LE with byte-order mark), written unchanged.
struct Preset {
    const wchar_t* button;
    const wchar_t* file_name;
    std::span<const std::uint8_t> script;
};

// The two presets, constant for the whole run, in this order: high-spec
// (installed by 按钮1), default (installed by 按钮2).
std::span<const Preset> preset_table();
const Preset& high_spec_preset();
const Preset& default_preset();
// The preset that the named button installs, or nullptr.
const Preset* preset_for_button(const wchar_t* button);

} // namespace vorlane
