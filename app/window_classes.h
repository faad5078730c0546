#pragma once

#include <windows.h>

namespace vorlane {

inline constexpr wchar_t kMainWindowClass[] = L"VorlaneWindow";
inline constexpr wchar_t kNoteLabelClass[] = L"VorlaneNote";
inline constexpr wchar_t kPictureBoxClass[] = L"VorlanePicture";

// Registers the three private classes unless they already are. Each window
// paints its own background, so the class brush is NULL_BRUSH.
bool register_window_classes(HINSTANCE instance);

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK note_label_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK picture_box_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

} // namespace vorlane
