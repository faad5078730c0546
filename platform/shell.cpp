#include "platform/shell.h"

#include <shellapi.h>

namespace vorlane {
namespace {

class WindowsShell final : public Shell {
  public:
    int message_box(const wchar_t* text, const wchar_t* caption, UINT style) override {
        return MessageBoxW(nullptr, text, caption, style);
    }

    INT_PTR open_document(const wchar_t* path) override {
        return reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", path, nullptr, L"", SW_SHOWNORMAL));
    }

    INT_PTR open_web_address(const wchar_t* address) override {
        // A running browser window, if any, owns whatever the shell shows.
        HWND owner = FindWindowExW(nullptr, nullptr, nullptr, L"Microsoft Internet Explorer");
        return reinterpret_cast<INT_PTR>(
            ShellExecuteW(owner, L"open", address, nullptr, nullptr, SW_SHOWNORMAL));
    }
};

WindowsShell g_windows_shell;
Shell* g_shell = &g_windows_shell;

} // namespace

Shell& shell() { return *g_shell; }
void use_shell(Shell* replacement) { g_shell = replacement ? replacement : &g_windows_shell; }

} // namespace vorlane
