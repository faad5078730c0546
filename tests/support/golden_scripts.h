#pragma once

// The two preset scripts as reviewed and checked in (tests/presets/golden):
// what every test compares the program's script bytes with. VORLANE_GOLDEN_DIR
// is that folder as Wine sees the source tree (through drive Z:).

#include "presets/preset.h"
#include "tests/support/test_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane::testing {

inline std::wstring golden_script_path(const Preset& preset) {
    const std::string folder = VORLANE_GOLDEN_DIR;
    const char* name = &preset == &high_spec_preset() ? "/high_config.reg" : "/default.reg";
    const std::string path = folder + name;
    std::wstring wide(path.size(), L'\0'); // UTF-8 never has fewer bytes than UTF-16 units
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                    wide.data(), static_cast<int>(wide.size())));
    return wide;
}

// The reviewed bytes of the preset's script; none if the file is missing.
inline std::vector<std::uint8_t> golden_script(const Preset& preset) {
    return read_file(golden_script_path(preset));
}

} // namespace vorlane::testing
