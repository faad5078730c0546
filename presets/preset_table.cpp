#include "presets/preset.h"

namespace vorlane {
// placeholder until the tables land
namespace {
constexpr Preset kPresets[] = {
    {L"按钮1", L"高配上蹲下跳.reg", {}},
    {L"按钮2", L"默认上跳下蹲.reg", {}},
};
} // namespace
std::span<const Preset> preset_table() { return kPresets; }
const Preset& high_spec_preset() { return kPresets[0]; }
const Preset& default_preset() { return kPresets[1]; }
} // namespace vorlane
