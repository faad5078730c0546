// Prints what each preset's registry script sets, one tab-separated line per
// item, for the player's instructions of a release (scripts/dist/player_guide.py).
// Built for the machine that makes the release: the preset tables are
// portable C++, and the scripts are walked by the functions that write them.
//
//   preset   high-spec|default
//   key      PATH                 a key header
//   number   NAME VALUE           a DWORD value, in decimal
//   string   NAME TEXT
//   binary   NAME BYTES           the game's options and key bindings
//   wheel    up|down ACTION       what the wheel is bound to in opt
//   bindings COUNT                key bindings in opt
//   options  COUNT                game options in opt

#include <cstdio>
#include <span>
#include <string_view>

#include "presets/preset_scripts.h"

namespace {

using namespace vorlane::presets;
using vorlane::regscript::Value;

void print(std::string_view field) {
    std::printf("%.*s", static_cast<int>(field.size()), field.data());
}

struct Summary {
    void start() {}
    void blank_line() {}
    void key(std::string_view path) {
        print("key\t");
        print(path);
        print("\n");
    }
    void value(const Value& v) {
        print(v.type == Value::Type::Number ? "number\t" : "string\t");
        print(v.name);
        if (v.type == Value::Type::Number)
            std::printf("\t%lu\n", static_cast<unsigned long>(v.number));
        else {
            print("\t");
            print(v.text);
            print("\n");
        }
    }
    void binary(std::string_view name, std::span<const std::uint8_t> bytes) {
        print("binary\t");
        print(name);
        std::printf("\t%zu\n", bytes.size());
    }
};

std::string_view action_name(Action action) {
    switch (action) {
    case Action::Jump:
        return "jump";
    case Action::Crouch:
        return "crouch";
    default:
        return "other";
    }
}

void bindings(std::span<const BindingRow> rows) {
    for (const BindingRow& row : rows) {
        if (row.button != Button::WheelUp && row.button != Button::WheelDown) continue;
        print(row.button == Button::WheelUp ? "wheel\tup\t" : "wheel\tdown\t");
        print(action_name(row.action));
        print("\n");
    }
    std::printf("bindings\t%zu\noptions\t%zu\n", rows.size(), std::size(kOptions));
}

} // namespace

int main() {
    Summary summary;
    print("preset\thigh-spec\n");
    write_high_spec_script(summary);
    bindings(kHighSpecBindings);
    print("preset\tdefault\n");
    write_default_script(summary);
    bindings(kDefaultBindings);
    return 0;
}
