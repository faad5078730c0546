// The floor that Vorlane's start-up and size are measured against: the least
// code that shows the same window. It registers the same three classes,
// creates the window and its four controls at the same places with the same
// texts and fonts, initialises OLE and hands the site address to the shell
// before showing the window and again when it is destroyed, and runs a
// message loop. Everything paints by default (class brushes, system
// buttons); there are no description tables, no events and no handlers.
//
// Built with FLOOR_DECODES_PNG it also decodes the embedded banner with
// libpng's simplified interface and draws it, so that libpng and zlib are in
// it: the floor for the size of the exe.
#include "app/site_address.h"
#include "bench/floor_window.h"

#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

#ifdef FLOOR_DECODES_PNG
#include <png.h>
#endif

namespace {

void open_site() {
    ShellExecuteW(nullptr, L"open", vorlane::kSiteAddress, nullptr, nullptr, SW_SHOWNORMAL);
}

#ifdef FLOOR_DECODES_PNG
png_image g_banner{};
void* g_pixels = nullptr;

void decode_banner() {
    HRSRC info = FindResourceW(nullptr, L"BANNER", MAKEINTRESOURCEW(10));
    if (!info) return;
    const void* data = LockResource(LoadResource(nullptr, info));
    g_banner.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&g_banner, data, SizeofResource(nullptr, info))) return;
    g_banner.format = PNG_FORMAT_BGRA;
    g_pixels = HeapAlloc(GetProcessHeap(), 0, PNG_IMAGE_SIZE(g_banner));
    if (!g_pixels || !png_image_finish_read(&g_banner, nullptr, g_pixels, 0, nullptr)) {
        png_image_free(&g_banner);
        HeapFree(GetProcessHeap(), 0, g_pixels);
        g_pixels = nullptr;
    }
}

LRESULT CALLBACK picture_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT && g_pixels) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = static_cast<LONG>(g_banner.width);
        info.bmiHeader.biHeight = -static_cast<LONG>(g_banner.height);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        SetDIBitsToDevice(dc, 0, 0, g_banner.width, g_banner.height, 0, 0, 0, g_banner.height,
                          g_pixels, &info, DIB_RGB_COLORS);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
#else
const WNDPROC picture_proc = DefWindowProcW;
#endif

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
        open_site();
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    OleInitialize(nullptr);
#ifdef FLOOR_DECODES_PNG
    decode_banner();
#endif
    const vorlane::bench::FloorWindow window(
        instance, {L"VorlaneWindow", L"VorlaneNote", L"VorlanePicture", window_proc, picture_proc},
        vorlane::kWindowTitle);

    open_site();
    ShowWindow(window.get(), SW_SHOW);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    OleUninitialize();
    return 0;
}
