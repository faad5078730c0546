/*
 * Runs one preset installation from start to finish: notice, write, open. Both failure paths first
 * build a reason text, from the system's messages for a failed write and from the shell's own
 * table for a failed open, and end in the same error box.
 */
#include "presets/install.h"

#include "platform/file_write.h"
#include "platform/heap_text.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/temp_folder.h"
#include "platform/texts.h"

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
    // No insert arguments are passed, so IGNORE_INSERTS keeps placeholders such as %1 as plain
    // text.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, buffer, ARRAYSIZE(buffer), nullptr);
    while (length > 0 && (buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n'))
        buffer[--length] = L'\0';
    // Reached when the system has no text for the code, or only line breaks: the user then sees
    // the number.
    if (length == 0) wsprintfW(buffer, kErrorCodeFormat, error);
    return join_texts({buffer});
}

HeapText shell_reason(INT_PTR value) {
    // A value without a row, such as 10, falls through to the numeric text below.
    for (const ShellFailure& failure : kShellFailureReasons)
        if (failure.value == value) return join_texts({failure.reason});
    wchar_t text[64];
    wsprintfW(text, kShellErrorCodeFormat, static_cast<int>(value));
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
        report_failure(kWriteFailedLead, path.get(), system_reason(written.error));
        return;
    }

    path = preset_path(preset);
    const INT_PTR opened = shell().open_document(path.get());
    if (opened <= 32) report_failure(kOpenFailedLead, path.get(), shell_reason(opened));
}

} // namespace vorlane
