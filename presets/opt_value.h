#pragma once

// The game's binary value "opt": its key bindings and options as records.
// All numbers are little-endian. Layout:
//   "_BIN001" NUL, u32 length of the whole value, u32 number of records,
//   then the records back to back. Each record is a type byte (low three bits:
//   the kind), a u16 identifier and a payload that depends on the kind:
//     kind 1  identifier 0, no payload (one record, the first)
//     kind 2  button code, u16 action (binding)
//     kind 5  button code, u16 action (binding of the second kind)
//     kind 3  option number; bits 3-6 of the type byte are the value type,
//             bit 7 a flag; the payload is the value (see ValueType).
// Bits 3-7 of the other kinds' type bytes are the game's own and are kept as
// whole type bytes in the tables.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vorlane::opt {

enum class ValueType : std::uint8_t {
    Int16 = 1, // 16-bit integer
    Word = 2,  // 16-bit integer of the second value type
    Float = 3, // IEEE 754 single precision
    Text = 4,  // u16 byte count, then the text without terminator
};

struct Value {
    ValueType type;
    bool flag;
    std::uint32_t bits; // the integer or the float's bits
    std::string_view text;
};

constexpr Value int16(std::int16_t v) {
    return {ValueType::Int16, false, static_cast<std::uint16_t>(v), {}};
}
constexpr Value word(std::uint16_t v) { return {ValueType::Word, false, v, {}}; }
constexpr Value float32(float v) {
    return {ValueType::Float, false, std::bit_cast<std::uint32_t>(v), {}};
}
constexpr Value text(std::string_view v) { return {ValueType::Text, false, 0, v}; }
constexpr Value flagged(Value v) {
    v.flag = true;
    return v;
}

// One option in both presets; most hold the same value in both.
struct OptionRow {
    std::uint16_t number;
    Value high_spec;
    Value by_default;

    constexpr OptionRow(std::uint16_t n, Value both)
        : number(n), high_spec(both), by_default(both) {}
    constexpr OptionRow(std::uint16_t n, Value high, Value dflt)
        : number(n), high_spec(high), by_default(dflt) {}
};

template <class Button, class Action> struct Binding {
    Button button;
    Action action;
    std::uint8_t type_byte; // kind 2 or 5 in the low three bits
};

inline constexpr std::uint8_t kOptionKind = 3;

// Which preset's column of the option table. (An alias: clang-format 14 and
// 19 space a member pointer declared in place differently.)
using OptionColumn = Value OptionRow::*;

// What one preset's value is made of.
template <class BindingRow> struct Tables {
    std::uint8_t kind1_type_byte;
    std::span<const BindingRow> bindings;
    std::span<const OptionRow> options;
    OptionColumn column; // which preset's option values
};

constexpr std::size_t option_record_size(const Value& v) {
    switch (v.type) {
    case ValueType::Int16:
    case ValueType::Word:
        return 5;
    case ValueType::Float:
        return 7;
    case ValueType::Text:
        return 5 + v.text.size();
    }
    return 0;
}

template <class T> constexpr std::size_t size(const Tables<T>& t) {
    std::size_t n = 16 + 3 + 5 * t.bindings.size();
    for (const OptionRow& row : t.options)
        n += option_record_size(row.*t.column);
    return n;
}

template <class T> constexpr std::uint32_t record_count(const Tables<T>& t) {
    return static_cast<std::uint32_t>(1 + t.bindings.size() + t.options.size());
}

// The value's bytes; N must be size(t).
template <std::size_t N, class T> constexpr std::array<std::uint8_t, N> encode(const Tables<T>& t) {
    std::array<std::uint8_t, N> out{};
    std::size_t at = 0;
    auto u8 = [&](std::uint32_t v) { out[at++] = static_cast<std::uint8_t>(v); };
    auto u16 = [&](std::uint32_t v) {
        u8(v);
        u8(v >> 8);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v);
        u16(v >> 16);
    };

    for (char c : std::string_view("_BIN001"))
        u8(static_cast<std::uint8_t>(c));
    u8(0);
    u32(static_cast<std::uint32_t>(N));
    u32(record_count(t));

    u8(t.kind1_type_byte);
    u16(0);
    for (const T& b : t.bindings) {
        u8(b.type_byte);
        u16(static_cast<std::uint16_t>(b.button));
        u16(static_cast<std::uint16_t>(b.action));
    }
    for (const OptionRow& row : t.options) {
        const Value& v = row.*t.column;
        u8(kOptionKind | static_cast<std::uint8_t>(v.type) << 3 | (v.flag ? 0x80 : 0));
        u16(row.number);
        switch (v.type) {
        case ValueType::Int16:
        case ValueType::Word:
            u16(v.bits);
            break;
        case ValueType::Float:
            u32(v.bits);
            break;
        case ValueType::Text:
            u16(static_cast<std::uint32_t>(v.text.size()));
            for (char c : v.text)
                u8(static_cast<std::uint8_t>(c));
            break;
        }
    }
    return out;
}

} // namespace vorlane::opt
