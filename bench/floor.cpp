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
#include <windows.h>

#include <ole2.h>
#include <shellapi.h>

#ifdef FLOOR_DECODES_PNG
#include <png.h>
#endif

namespace {

constexpr wchar_t kSite[] = L"www.vorlane.test";
constexpr wchar_t kFace[] = L"微软雅黑";

void open_site() { ShellExecuteW(nullptr, L"open", kSite, nullptr, nullptr, SW_SHOWNORMAL); }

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

void register_class(HINSTANCE instance, const wchar_t* name, WNDPROC proc, int colour) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, L"DEFAULT_ICON");
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(colour);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

HFONT make_font(int height) {
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH,
                       kFace);
}

HWND child(HWND parent, const wchar_t* type, const wchar_t* text, DWORD style, int x, int y, int w,
           int h, int id, HFONT font) {
    HWND control = CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    OleInitialize(nullptr);
    register_class(instance, L"VorlaneWindow", window_proc, COLOR_WINDOW);
    register_class(instance, L"VorlaneNote", DefWindowProcW, COLOR_BTNFACE);
    register_class(instance, L"VorlanePicture", picture_proc, COLOR_BTNFACE);
#ifdef FLOOR_DECODES_PNG
    decode_banner();
#endif

    const int x = (GetSystemMetrics(SM_CXSCREEN) - 382) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - 267) / 2;
    HWND window = CreateWindowExW(0, L"VorlaneWindow", L"Vorlane",
                                  WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y,
                                  382, 267, nullptr, nullptr, instance, nullptr);
    HFONT note_font = make_font(-14);
    HFONT button_font = make_font(-16);
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;
    child(window, L"VorlaneNote",
          L"#说明：管理员运行此程序，先关闭游戏，然后设置，之后进入游戏查看或者修改其他"
          L"键位保存即可。",
          0, 20, 184, 334, 45, 130, note_font);
    child(window, L"BUTTON", L"设置滚轮下为蹲 滚轮上为跳 + 游戏默认配置", button, 16, 139, 339, 32,
          120, button_font);
    child(window, L"BUTTON", L"设置滚轮上为蹲 滚轮下为跳 + 高配视频模式 ", button, 16, 96, 339, 32,
          110, button_font);
    child(window, L"VorlanePicture", nullptr, 0, 78, 12, 199, 66, 100, nullptr);

    open_site();
    ShowWindow(window, SW_SHOW);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DeleteObject(note_font);
    DeleteObject(button_font);
    OleUninitialize();
    return 0;
}
