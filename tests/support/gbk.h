#pragma once

#include <windows.h>

#include <string>

namespace vorlane::testing {

// The text in code page 936 (GBK), or "" if any character has no GBK form.
inline std::string gbk(const wchar_t* text) {
    BOOL lossy = FALSE;
    const int size =
        WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, nullptr, &lossy);
    std::string bytes(size, '\0');
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text, -1, bytes.data(), size, nullptr, &lossy);
    if (lossy || size == 0) return {};
    bytes.pop_back(); // the terminator
    return bytes;
}

} // namespace vorlane::testing
