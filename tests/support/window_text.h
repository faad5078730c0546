#pragma once

#include <windows.h>

#include <string>

namespace vorlane::testing {

// A window's whole text. GetWindowTextLengthW may count more than the text
// holds, never less: what GetWindowTextW copies is the length.
inline std::wstring text_of(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

} // namespace vorlane::testing
