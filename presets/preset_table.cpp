/*
 * Builds the two registry scripts at compile time and pairs each with a button caption and a file
 * name. Each writer function is run once to count bytes and again to fill an array of that size,
 * so the program holds finished bytes and does no work at start. Lookups hand out references into
 * this one constant table.
 */
#include "presets/preset.h"

#include "platform/texts.h"
#include "presets/preset_scripts.h"

#include <string_view>

namespace vorlane {
namespace {

using namespace presets;

// The lambda fixes the writer type and captures nothing, so it can be used inside a template
// argument.
constexpr auto kHighSpecWrite = [](regscript::Writer& w) { write_high_spec_script(w); };
constexpr auto kDefaultWrite = [](regscript::Writer& w) { write_default_script(w); };

constexpr auto kHighSpecScript =
    regscript::render<regscript::measure(kHighSpecWrite)>(kHighSpecWrite);
constexpr auto kDefaultScript = regscript::render<regscript::measure(kDefaultWrite)>(kDefaultWrite);

// The sizes the installed files must have; the tables are written to match.
static_assert(kHighSpecOpt.size() == 1256);
static_assert(kDefaultOpt.size() == 1264);
static_assert(kHighSpecScript.size() == 11006);
static_assert(kDefaultScript.size() == 8796);

constexpr Preset kPresets[] = {
    {.button = L"按钮1", .file_name = kHighSpecFileName, .script = kHighSpecScript},
    {.button = L"按钮2", .file_name = kDefaultFileName, .script = kDefaultScript},
};

} // namespace

std::span<const Preset> preset_table() { return kPresets; }
const Preset& high_spec_preset() { return kPresets[0]; }
const Preset& default_preset() { return kPresets[1]; }

// Compares the caption's text, not its pointer; a null or unknown caption gives nullptr.
const Preset* preset_for_button(const wchar_t* button) {
    for (const Preset& preset : kPresets)
        if (button && std::wstring_view(preset.button) == button) return &preset;
    return nullptr;
}

} // namespace vorlane
