/*
 * Walks a table of class names and procedures and registers those still absent, so a repeated call
 * succeeds. It stops at the first failure, leaving the classes before it registered.
 */
#include "app/window_classes.h"

namespace vorlane {

bool register_window_classes(HINSTANCE instance) {
    struct ClassEntry {
        const wchar_t* name;
        WNDPROC proc;
    };
    static constexpr ClassEntry kClasses[] = {
        {kMainWindowClass, main_window_proc},
        {kNoteLabelClass, note_label_proc},
        {kPictureBoxClass, picture_box_proc},
    };
    for (const ClassEntry& entry : kClasses) {
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof existing;
        // A class already registered under this name is kept as it is, whatever its procedure.
        if (GetClassInfoExW(instance, entry.name, &existing)) continue;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // A change of width or height invalidates the whole client area, not just the uncovered
        // strip.
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = entry.proc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        wc.lpszClassName = entry.name;
        if (!RegisterClassExW(&wc)) return false;
    }
    return true;
}

} // namespace vorlane
