#pragma once

#include <windows.h>

namespace vorlane {

// The operations that leave the process: message boxes and the Windows shell.
// Handlers reach them through shell(), so an in-process test can put a
// recorder in place of the real shell.
class Shell {
  public:
    virtual ~Shell() = default;
    // MessageBox with no owner and the style as given. Returns the button
    // that closed the box.
    virtual int message_box(const wchar_t* text, const wchar_t* caption, UINT style) = 0;
    // ShellExecute "open" of a document: no owner, no parameters, an empty
    // directory, normal show. Returns ShellExecute's value (> 32 is success).
    virtual INT_PTR open_document(const wchar_t* path) = 0;
    // ShellExecute "open" of a web address, unchanged (no scheme added).
    virtual INT_PTR open_web_address(const wchar_t* address) = 0;
};

// The arguments of one ShellExecuteW call.
struct ShellRequest {
    HWND owner;
    const wchar_t* verb;
    const wchar_t* file;
    const wchar_t* parameters;
    const wchar_t* directory;
    int show;
};

// What the Windows shell's open_document asks for: no owner, no
// parameters, an empty directory, normal show.
ShellRequest document_request(const wchar_t* path);
// What its open_web_address asks for: owned by the top-level window titled
// "Microsoft Internet Explorer" if there is one, no parameters, no
// directory, normal show.
ShellRequest web_address_request(const wchar_t* address);

Shell& shell();
// Puts a replacement in place (tests); nullptr restores the Windows shell.
void use_shell(Shell* replacement);

} // namespace vorlane
