#include "presets/install.h"

#include "platform/file_write.h"
#include "platform/heap_text.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/temp_folder.h"

#include <windows.h>

#include <shellapi.h>

namespace vorlane {
namespace {

HeapText preset_path(const Preset& preset) {
    const HeapText folder = temp_folder();
    return join_texts({folder.absent() ? nullptr : folder.get(), preset.file_name});
}

// The system's wording for an error code, without the trailing line break.
HeapText system_reason(DWORD error) {
    wchar_t buffer[512] = {};
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, buffer, ARRAYSIZE(buffer), nullptr);
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n'))
        buffer[--length] = L'\0';
    if (length == 0) wsprintfW(buffer, L"错误代码 %lu", error);
    return join_texts({buffer});
}

// ShellExecute's failure values. Not all are Win32 error codes: 0 and 26
// to 32 are the shell's own, and the system's text for the Win32 error of
// the same number would tell the user something untrue.
struct ShellFailure {
    INT_PTR value;
    const wchar_t* reason;
};

constexpr ShellFailure kShellFailures[] = {
    {0, L"系统内存或资源不足。"},
    {ERROR_FILE_NOT_FOUND, L"找不到指定的文件。"},
    {ERROR_PATH_NOT_FOUND, L"找不到指定的路径。"},
    {SE_ERR_ACCESSDENIED, L"系统拒绝访问指定的文件。"},
    {SE_ERR_OOM, L"内存不足，无法完成操作。"},
    {ERROR_BAD_FORMAT, L"打开此类文件的程序无效（不是 Win32 程序，或程序映像有误）。"},
    {SE_ERR_SHARE, L"发生共享冲突。"},
    {SE_ERR_ASSOCINCOMPLETE, L"此类文件的关联不完整或无效。"},
    {SE_ERR_DDETIMEOUT, L"DDE 请求超时，事务未能完成。"},
    {SE_ERR_DDEFAIL, L"DDE 事务失败。"},
    {SE_ERR_DDEBUSY, L"其他 DDE 事务正在处理中，此 DDE 事务未能完成。"},
    {SE_ERR_NOASSOC, L"没有与此类文件关联的程序。"},
    {SE_ERR_DLLNOTFOUND, L"找不到指定的动态链接库。"},
};

HeapText shell_reason(INT_PTR value) {
    for (const ShellFailure& failure : kShellFailures)
        if (failure.value == value) return join_texts({failure.reason});
    wchar_t text[64];
    wsprintfW(text, L"Windows 外壳返回错误代码 %d。", static_cast<int>(value));
    return join_texts({text});
}

void report_failure(const wchar_t* what, const wchar_t* path, const HeapText& reason) {
    const HeapText text = join_texts({what, L"\r\n", path, L"\r\n\r\n", reason.get()});
    show_message(text.get(), MB_ICONERROR);
}

} // namespace

void install_preset(const Preset& preset) {
    show_message(kInstallNotice, 0); // however the box is closed, go on

    HeapText path = preset_path(preset);
    const WriteOutcome written = replace_file(path.get(), preset.script);
    if (!written.ok) {
        report_failure(L"无法写入预设文件，注册表未作更改：", path.get(),
                       system_reason(written.error));
        return;
    }

    path = preset_path(preset);
    const INT_PTR opened = shell().open_document(path.get());
    if (opened <= 32)
        report_failure(L"无法打开预设文件，请手动导入：", path.get(), shell_reason(opened));
}

} // namespace vorlane
