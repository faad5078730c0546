#pragma once

// Writes registry editor scripts (format 5.00) byte for byte as the registry
// editor exports them: UTF-16LE with the FF FE mark, CR LF after every line,
// numbers as dword: with eight lowercase digits, strings in double quotes and
// binary values as hex: lines. Everything is constexpr so that a script's bytes
// can be made while the program is compiled.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vorlane::regscript {

inline constexpr std::string_view kHexDigits = "0123456789abcdef";
inline constexpr std::size_t kHexWrapColumn = 77;

// The registry editor's hex layout: every byte as two lowercase digits, a
// comma after every byte but the last. A line that has reached 77 characters
// after a byte's comma ends with a backslash, and the next one goes on after
// two blanks. `column` is the length of the line before the first byte;
// put(char) writes one character and end_line() a line end. The last byte
// ends the layout; the caller ends its line.
template <class Put, class EndLine>
constexpr void hex_bytes(std::span<const std::uint8_t> bytes, std::size_t column, Put put,
                         EndLine end_line) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        put(kHexDigits[bytes[i] >> 4]);
        put(kHexDigits[bytes[i] & 0xf]);
        if (i + 1 == bytes.size()) break;
        put(',');
        column += 3;
        if (column >= kHexWrapColumn) {
            put('\\');
            end_line();
            put(' ');
            put(' ');
            column = 2;
        }
    }
}

// A number (REG_DWORD) or string (REG_SZ) value. No text written through it
// may hold a double quote or a backslash: the writer does not escape them.
struct Value {
    enum class Type { Number, String };
    Type type;
    std::string_view name;
    std::uint32_t number = 0;
    std::string_view text = {};
};

constexpr Value number(std::string_view name, std::uint32_t value) {
    return {Value::Type::Number, name, value};
}
constexpr Value string(std::string_view name, std::string_view text) {
    return {Value::Type::String, name, 0, text};
}

class Writer {
  public:
    // Without a buffer the writer only counts bytes.
    constexpr Writer() = default;
    constexpr explicit Writer(std::span<std::uint8_t> out) : out_(out.data()) {}

    constexpr std::size_t size() const { return size_; }

    // The byte-order mark, the version line and the empty line after it.
    constexpr void start() {
        byte(0xff);
        byte(0xfe);
        text("Windows Registry Editor Version 5.00");
        end_line();
        end_line();
    }

    constexpr void key(std::string_view path) {
        put('[');
        text(path);
        put(']');
        end_line();
    }

    constexpr void value(const Value& v) {
        quoted(v.name);
        if (v.type == Value::Type::Number) {
            text("=dword:");
            for (int shift = 28; shift >= 0; shift -= 4)
                put(kHexDigits[(v.number >> shift) & 0xf]);
        } else {
            put('=');
            quoted(v.text);
        }
        end_line();
    }

    // A binary value in the hex layout of hex_bytes.
    constexpr void binary(std::string_view name, std::span<const std::uint8_t> bytes) {
        quoted(name);
        text("=hex:");
        const auto put_char = [this](char c) { put(c); };
        const auto break_line = [this] { end_line(); };
        hex_bytes(bytes, column_, put_char, break_line);
        end_line();
    }

    constexpr void blank_line() { end_line(); }

  private:
    constexpr void byte(std::uint8_t b) {
        if (out_) out_[size_] = b;
        ++size_;
    }
    // Scripts hold ASCII only, so each character is its low byte and a zero.
    constexpr void put(char c) {
        byte(static_cast<std::uint8_t>(c));
        byte(0);
        ++column_;
    }
    constexpr void text(std::string_view s) {
        for (char c : s)
            put(c);
    }
    constexpr void quoted(std::string_view s) {
        put('"');
        text(s);
        put('"');
    }
    constexpr void end_line() {
        put('\r');
        put('\n');
        column_ = 0;
    }

    std::uint8_t* out_ = nullptr;
    std::size_t size_ = 0;
    std::size_t column_ = 0;
};

// The number of bytes that write(Writer&) produces.
template <class Script> constexpr std::size_t measure(Script write) {
    Writer w;
    write(w);
    return w.size();
}

// The bytes that write(Writer&) produces; N must be measure(write).
template <std::size_t N, class Script> constexpr std::array<std::uint8_t, N> render(Script write) {
    std::array<std::uint8_t, N> bytes{};
    Writer w(bytes);
    write(w);
    return bytes;
}

} // namespace vorlane::regscript
