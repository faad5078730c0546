#include "backup/ui/backup_window.h"

#include "backup/actions/actions.h"
#include "backup/history/instance.h"
#include "backup/key/game_key.h"
#include "backup/ui/backup_texts.h"
#include "backup/ui/outcome_text.h"
#include "platform/handle.h"

namespace vorlane::backup {
namespace {

constexpr wchar_t kClassName[] = L"VorlaneBackupWindow";
constexpr UINT kCheckUnfinished = WM_APP + 1;

enum Control : int {
    kPurpose = 100,
    kKeyLine,
    kFileLine,
    kStateLine,
    kBackUp,
    kRestore,
    kFullRestore,
    kNote,
};

// Where each control sits, in units of the font's average character width
// (x, width) and line height (y, height).
struct Slot {
    int id;
    const wchar_t* class_name;
    DWORD style;
    const wchar_t* text;
    int x, y, width, height;
};
constexpr DWORD kText = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr Slot kSlots[] = {
    {kPurpose, L"STATIC", kText, kPurposeText, 2, 1, 76, 3},
    {kKeyLine, L"STATIC", kText, L"", 2, 4, 76, 1},
    {kFileLine, L"STATIC", kText, L"", 2, 5, 76, 2},
    {kStateLine, L"STATIC", kText, L"", 2, 7, 76, 3},
    {kBackUp, L"BUTTON", kButton | BS_DEFPUSHBUTTON, kBackUpButton, 2, 10, 18, 2},
    {kRestore, L"BUTTON", kButton, kRestoreButton, 22, 10, 18, 2},
    {kFullRestore, L"BUTTON", kButton, kFullRestoreButton, 42, 10, 18, 2},
    {kNote, L"STATIC", kText, kButtonsNote, 2, 13, 76, 3},
};
constexpr int kColumns = 80, kRows = 16;

struct WindowState {
    Place place;
    UniqueFont font;
    HWND window = nullptr;
};
WindowState* g_state = nullptr;

int ask(HWND owner, const wchar_t* text, UINT buttons) {
    return MessageBoxW(owner, text, kBackupWindowTitle, buttons | MB_ICONQUESTION | MB_DEFBUTTON2);
}

bool ask_restore(void* context, Question question, const Judgement&) {
    const wchar_t* pattern = kAskRestore;
    switch (question) {
    case Question::Restore:
        break;
    case Question::FullRestore:
        pattern = kAskFullRestore;
        break;
    case Question::FullRestoreEmpty:
        pattern = kAskFullRestoreEmpty;
        break;
    case Question::AmbiguousEmpty:
        pattern = kAskAmbiguousEmpty;
        break;
    case Question::PutBack:
        return true; // asked before, with its three answers
    }
    const HeapText text =
        fill(pattern, {{L"key", kGameKey}, {L"file", g_state->place.backup.get()}});
    return ask(static_cast<HWND>(context), text.get(), MB_YESNO) == IDYES;
}

void set_text(HWND window, int id, const wchar_t* text) {
    SetWindowTextW(GetDlgItem(window, id), text);
}

// The lines that say where things are and what the backup is now.
void refresh(HWND window) {
    set_text(window, kKeyLine, join_texts({kKeyLabel, kGameKey}).get());
    set_text(window, kFileLine, join_texts({kFileLabel, g_state->place.backup.get()}).get());
    const TreeRead current = read_tree(kGameKey);
    HeapText state;
    if (g_state->place.backup.absent()) {
        state = error_text(ERROR_ENVVAR_NOT_FOUND);
    } else if (current.error != ERROR_SUCCESS) {
        state = fill(kStateUnknown, {{L"error", error_text(current.error).get()}});
    } else {
        state = describe_state(judge_backup(g_state->place.backup.get(), current));
    }
    set_text(window, kStateLine, join_texts({kStateLabel, state.get()}).get());
}

// An outcome in an OK box over the window (or on its own, before there is
// one). The window's lines say what the outcome left before the box comes
// up: the box is modal, and the window behind it would otherwise show the
// state from before until the box is closed.
void tell(HWND window, const Outcome& outcome, const wchar_t* extra = nullptr) {
    if (window) refresh(window);
    const HeapText text = describe(outcome);
    const int code = exit_code(outcome.result);
    const UINT icon = code == 0 ? MB_ICONINFORMATION : code == 1 ? MB_ICONWARNING : MB_ICONERROR;
    MessageBoxW(window, join_texts({text.get(), extra}).get(), kBackupWindowTitle, MB_OK | icon);
}

// A restore that did not finish comes before anything else.
void check_unfinished(HWND window) {
    const HeapText saved = unfinished_restore(g_state->place);
    if (saved.absent()) return;
    const HeapText text = fill(kAskPutBack, {{L"key", kGameKey}, {L"file", saved.get()}});
    const int answer = ask(window, text.get(), MB_YESNOCANCEL);
    if (answer == IDYES) {
        tell(window, put_back(g_state->place, saved.get(), {ask_restore, window}));
    } else if (answer == IDNO) {
        tell(window, keep_current(saved.get()));
    }
}

void back_up_clicked(HWND window) {
    Outcome result = back_up(g_state->place);
    const wchar_t* question = result.result == Result::NotABackup  ? kAskSetAside
                              : result.result == Result::Ambiguous ? kAskAmbiguousBackup
                                                                   : nullptr;
    if (question) {
        const HeapText text = fill(question, {{L"file", g_state->place.backup.get()}});
        if (ask(window, text.get(), MB_YESNO) != IDYES) {
            // An old bare file kept as it is, by the player's choice.
            if (result.result == Result::Ambiguous)
                result = outcome(Result::BackupKept, g_state->place.backup.get());
            else
                result = outcome(Result::Cancelled);
        } else {
            result = set_aside_and_back_up(g_state->place);
        }
    }
    if (result.result == Result::Unfinished) {
        check_unfinished(window);
        return;
    }
    tell(window, result);
}

void restore_clicked(HWND window, bool full) {
    const Outcome result = restore(g_state->place, full, {ask_restore, window});
    if (result.result == Result::Unfinished) {
        check_unfinished(window);
        return;
    }
    const bool decision = result.result == Result::NotABackup || result.result == Result::Ambiguous;
    tell(window, result, decision ? kSetAsideHint : nullptr);
}

void create_controls(HWND window, HINSTANCE instance) {
    HDC dc = GetDC(window);
    TEXTMETRICW metrics{};
    {
        SelectGuard select(dc, g_state->font.get());
        GetTextMetricsW(dc, &metrics);
    }
    ReleaseDC(window, dc);
    const int unit_x = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 7;
    const int unit_y = metrics.tmHeight > 0 ? metrics.tmHeight + metrics.tmExternalLeading : 16;
    for (const Slot& slot : kSlots) {
        HWND control = CreateWindowExW(
            0, slot.class_name, slot.text, slot.style, slot.x * unit_x, slot.y * unit_y,
            slot.width * unit_x, slot.height * unit_y, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(slot.id)), instance, nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(g_state->font.get()), FALSE);
    }
    RECT frame{0, 0, kColumns * unit_x, kRows * unit_y};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        g_state->window = window;
        create_controls(window, reinterpret_cast<CREATESTRUCTW*>(lparam)->hInstance);
        refresh(window);
        PostMessageW(window, kCheckUnfinished, 0, 0);
        return 0;
    case kCheckUnfinished:
        check_unfinished(window);
        refresh(window);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED) {
            switch (LOWORD(wparam)) {
            case kBackUp:
                back_up_clicked(window);
                break;
            case kRestore:
                restore_clicked(window, false);
                break;
            case kFullRestore:
                restore_clicked(window, true);
                break;
            case IDCANCEL: // Esc, through IsDialogMessage
                DestroyWindow(window);
                return 0;
            default:
                return 0;
            }
            refresh(window);
        }
        return 0;
    case WM_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

UniqueFont message_font() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return UniqueFont(CreateFontIndirectW(&metrics.lfMessageFont));
    return UniqueFont(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH, L"MS Shell Dlg 2"));
}

} // namespace

int run_window(HINSTANCE instance) {
    const SingleInstance single(profile_history());
    if (single.busy()) {
        tell(nullptr, outcome(Result::Busy));
        return exit_code(Result::Busy);
    }
    if (!runs_as_desktop_user(probe_desktop_user())) {
        tell(nullptr, outcome(Result::OtherAccount));
        return exit_code(Result::OtherAccount);
    }
    WindowState state;
    state.place = profile_place();
    state.font = message_font();
    g_state = &state;

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    window_class.lpszClassName = kClassName;
    window_class.hIcon = static_cast<HICON>(
        LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR | LR_SHARED));
    window_class.hIconSm = static_cast<HICON>(
        LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR | LR_SHARED));
    if (!RegisterClassExW(&window_class)) return 1;
    HWND window = CreateWindowExW(
        0, kClassName, kBackupWindowTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
        CW_USEDEFAULT, CW_USEDEFAULT, 600, 400, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    g_state = nullptr;
    return static_cast<int>(message.wParam);
}

} // namespace vorlane::backup
