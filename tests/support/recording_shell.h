/*
 * Construction installs the object through use_shell and destruction passes null there, so it must
 * outlive the code that calls the shell. In between, each override goes through one private helper
 * that appends to a public list in call order, which tests read directly or tally by kind.
 */
#pragma once

#include "app/window_classes.h"
#include "platform/shell.h"

#include <string>
#include <vector>

namespace vorlane::testing {

// Stands in for the Windows shell: records every call, starts nothing, and
// answers message boxes with OK at once.
class RecordingShell final : public Shell {
  public:
    enum class Kind { Box, Document, WebAddress };
    struct Call {
        Kind kind;
        std::wstring text;
        std::wstring caption;
        UINT style;
        bool window_exists; // the main window, at the moment of the call
        bool window_visible;
    };

    RecordingShell() { use_shell(this); }
    ~RecordingShell() override { use_shell(nullptr); }

    int message_box(const wchar_t* text, const wchar_t* caption, UINT style) override {
        record(Kind::Box, text, caption, style);
        return IDOK;
    }
    INT_PTR open_document(const wchar_t* path) override {
        record(Kind::Document, path, L"", 0);
        return document_result;
    }
    INT_PTR open_web_address(const wchar_t* address) override {
        record(Kind::WebAddress, address, L"", 0);
        return 42;
    }

    int count(Kind kind) const {
        int n = 0;
        for (const Call& call : calls)
            n += call.kind == kind;
        return n;
    }

    std::vector<Call> calls;
    // What open_document returns; a test may change it between calls, and the call is recorded
    // whatever the value.
    INT_PTR document_result = 42;

  private:
    void record(Kind kind, const wchar_t* text, const wchar_t* caption, UINT style) {
        HWND window = FindWindowW(kMainWindowClass, nullptr);
        // The strings are copied, so entries outlast the caller's buffers; null becomes empty
        // because a wstring cannot be built from a null pointer.
        calls.push_back({kind, text ? text : L"", caption ? caption : L"", style, window != nullptr,
                         window && IsWindowVisible(window)});
    }
};

} // namespace vorlane::testing
