/*
 * Turns each call that leaves the process into one MessageBoxW or ShellExecuteW. A request builder
 * fills in a ShellRequest, and execute passes its fields on unchanged. Callers get the object that
 * g_shell points to, which use_shell can swap at run time.
 */
#include "platform/shell.h"

#include <shellapi.h>

namespace vorlane {
namespace {

INT_PTR execute(const ShellRequest& request) {
    // The returned HINSTANCE is no real handle but a status number, so it is cast to an integer
    // that callers can compare with 32.
    return reinterpret_cast<INT_PTR>(ShellExecuteW(request.owner, request.verb, request.file,
                                                   request.parameters, request.directory,
                                                   request.show));
}

class WindowsShell final : public Shell {
  public:
    int message_box(const wchar_t* text, const wchar_t* caption, UINT style) override {
        return MessageBoxW(nullptr, text, caption, style);
    }

    INT_PTR open_document(const wchar_t* path) override { return execute(document_request(path)); }

    INT_PTR open_web_address(const wchar_t* address) override {
        return execute(web_address_request(address));
    }
};

WindowsShell g_windows_shell;
Shell* g_shell = &g_windows_shell;

} // namespace

ShellRequest document_request(const wchar_t* path) {
    return {nullptr, L"open", path, nullptr, L"", SW_SHOWNORMAL};
}

ShellRequest web_address_request(const wchar_t* address) {
    // A running browser window, if any, owns whatever the shell shows.
    HWND owner = FindWindowExW(nullptr, nullptr, nullptr, L"Microsoft Internet Explorer");
    return {owner, L"open", address, nullptr, nullptr, SW_SHOWNORMAL};
}

Shell& shell() { return *g_shell; }
// The pointer is kept but not owned, so a replacement must outlive its use.
void use_shell(Shell* replacement) { g_shell = replacement ? replacement : &g_windows_shell; }

} // namespace vorlane
