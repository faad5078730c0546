#include "backup/ui/backup_window.h"

#include "backup/history/instance.h"
#include "backup/history/retry.h"
#include "backup/key/game_key.h"
#include "backup/key/key_access.h"
#include "backup/ui/backup_texts.h"
#include "backup/ui/font_units.h"
#include "backup/ui/history_lines.h"
#include "backup/ui/outcome_text.h"
#include "backup/ui/window_texts.h"
#include "platform/handle.h"

namespace vorlane::backup {
namespace {

constexpr UINT kCheckPending = WM_APP + 1;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Where each control sits, in dialog units (font_units.h), in the order
// the controls are made: the order Tab follows.
struct Slot {
    int id;
    const wchar_t* class_name;
    DWORD style;
    DWORD ex_style;
    const wchar_t* text;
    int x, y, width, height;
};
constexpr DWORD kText = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
// BS_NOTIFY: the window hears when a button takes the focus, and makes it
// the default one, as a dialog does.
constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY;
constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY |
                        LBS_NOINTEGRALHEIGHT;
constexpr Slot kSlots[] = {
    {kPurposeId, L"STATIC", kText, 0, kWindowPurpose, 7, 6, 426, 10},
    {kKeyId, L"STATIC", kText, 0, L"", 7, 19, 426, 10},
    // A long profile path has no blank to break at: SS_EDITCONTROL breaks it
    // where it reaches the edge, as an edit control would.
    {kFolderId, L"STATIC", kText | SS_EDITCONTROL, 0, L"", 7, 30, 426, 18},
    {kListLabelId, L"STATIC", kText, 0, L"", 7, 52, 426, 10},
    {kListId, L"LISTBOX", kList, WS_EX_CLIENTEDGE, L"", 7, 63, 426, 112},
    {kBackUpId, L"BUTTON", kButton | BS_DEFPUSHBUTTON, 0, kBackUpButton, 7, 181, 64, 14},
    {kRestoreId, L"BUTTON", kButton, 0, kRestoreButton, 77, 181, 64, 14},
    {kFullRestoreId, L"BUTTON", kButton, 0, kFullRestoreButton, 147, 181, 64, 14},
    {kNoteId, L"STATIC", kText, 0, kWindowNote, 7, 202, 426, 18},
};
constexpr int kClientWidth = 440, kClientHeight = 226;

struct WindowState {
    History history;
    WindowCalls calls;
    UniqueFont font;
    HWND window = nullptr;
    HeapVector<Snapshot> snapshots; // oldest first, as listed; the list's item data indexes it
    bool busy = false;              // an action runs
    HWND focus = nullptr;           // the control to give the focus back to
    int default_button = kBackUpId;
};

// The window's state rides in CREATESTRUCT; the window owns it from
// WM_NCCREATE on and releases it on WM_NCDESTROY.
struct Creation {
    WindowState* state;
    bool adopted;
};

HeapText copy_text(const HeapText& text) {
    return text.absent() ? HeapText() : join_texts({text.get()});
}

HWND control(const WindowState& s, int id) { return GetDlgItem(s.window, id); }

const Snapshot* by_path(const HeapVector<Snapshot>& snapshots, const wchar_t* path) {
    if (!path || !*path) return nullptr;
    for (const Snapshot& snapshot : snapshots)
        if (CompareStringOrdinal(snapshot.path.get(), -1, path, -1, TRUE) == CSTR_EQUAL)
            return &snapshot;
    return nullptr;
}

const Snapshot* selection(const WindowState& s) {
    HWND list = control(s, kListId);
    const LRESULT at = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) return nullptr;
    const auto index = static_cast<std::size_t>(SendMessageW(list, LB_GETITEMDATA, at, 0));
    return index < s.snapshots.size() ? &s.snapshots[index] : nullptr;
}

bool usable(HWND window) {
    return window && IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window);
}

// The button Enter clicks (DM_GETDEFID), drawn with the heavy border.
void set_default(WindowState& s, int id) {
    if (s.default_button == id) return;
    SendMessageW(control(s, s.default_button), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendMessageW(control(s, id), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    s.default_button = id;
}

// 恢复 and 完全恢复 act on the selected line: without one they are off.
void update_buttons(WindowState& s) {
    const bool selected = selection(s) != nullptr;
    for (int id : {kRestoreId, kFullRestoreId}) {
        HWND button = control(s, id);
        // A control that is disabled while it has the focus leaves the
        // keyboard nowhere.
        if (!selected && GetFocus() == button) SetFocus(control(s, kListId));
        EnableWindow(button, selected);
        if (!selected && s.default_button == id) set_default(s, kBackUpId);
    }
}

// The list made again from the history: newest first. The line selected is
// `prefer`'s where it is listed, else the one selected before, else the
// default target; none where nothing qualifies.
void refresh(WindowState& s, const wchar_t* prefer) {
    HWND list = control(s, kListId);
    const Snapshot* before = selection(s);
    const HeapText previous = before ? join_texts({before->path.get()}) : HeapText();
    s.snapshots = s.calls.list(s.history);

    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    int widest = 0;
    {
        const WindowDC dc(list);
        const SelectGuard select(dc, s.font.get());
        for (std::size_t i = s.snapshots.size(); i-- > 0;) {
            const HeapText line = history_line(s.snapshots[i]);
            const LRESULT at =
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.get()));
            if (at >= 0) SendMessageW(list, LB_SETITEMDATA, at, static_cast<LPARAM>(i));
            SIZE size{};
            GetTextExtentPoint32W(dc, line.get(), lstrlenW(line.get()), &size);
            if (size.cx > widest) widest = size.cx;
        }
    }
    // A line wider than the list can be scrolled to, never cut off.
    SendMessageW(list, LB_SETHORIZONTALEXTENT, widest + font_units(s.font.get()).across(4), 0);

    const Snapshot* chosen = by_path(s.snapshots, prefer);
    if (!chosen) chosen = by_path(s.snapshots, previous.get());
    if (!chosen) chosen = default_target(s.snapshots);
    LRESULT line = -1;
    if (chosen) {
        const auto index = static_cast<std::size_t>(chosen - s.snapshots.data());
        for (LRESULT at = 0, count = SendMessageW(list, LB_GETCOUNT, 0, 0); at < count; ++at)
            if (static_cast<std::size_t>(SendMessageW(list, LB_GETITEMDATA, at, 0)) == index)
                line = at;
    }
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);

    SetWindowTextW(control(s, kListLabelId), s.snapshots.empty() ? kListEmptyLabel : kListLabel);
    update_buttons(s);
}

// While an action runs the window takes no input: a pause between retries
// dispatches messages (pause_pumping), and a second click must not start a
// second action inside the first. Disabling the window takes the focus from
// its control, so it is given back afterwards.
class Busy {
  public:
    explicit Busy(WindowState& s) : s_(s) {
        s_.busy = true;
        HWND focus = GetFocus();
        if (focus && IsChild(s_.window, focus)) s_.focus = focus;
        EnableWindow(s_.window, FALSE);
    }
    ~Busy() {
        EnableWindow(s_.window, TRUE);
        s_.busy = false;
        if (GetActiveWindow() == s_.window)
            SetFocus(usable(s_.focus) ? s_.focus : control(s_, kListId));
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

  private:
    WindowState& s_;
};

bool ask(void* context, Question question, const Snapshot& target, const Change& change) {
    WindowState& s = *static_cast<WindowState*>(context);
    const HeapText text = question_text(question, target, change);
    // A message box disables its owner and, once closed, enables and
    // activates it again, but only an owner it found enabled: otherwise the
    // next box may come up behind another program's window.
    EnableWindow(s.window, TRUE);
    const int answer =
        s.calls.message_box(s.window, text.get(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EnableWindow(s.window, FALSE);
    return answer == IDYES;
}

// An outcome in an OK box. The list shows what the outcome left before the
// box comes up: the box is modal, and the window behind it would otherwise
// show the history from before until the box is closed.
void tell(WindowState& s, const Outcome& outcome) {
    refresh(s, outcome.file.get());
    const HeapText text = describe(outcome);
    const int code = exit_code(outcome.result);
    const UINT icon = code == 0 ? MB_ICONINFORMATION : code == 1 ? MB_ICONWARNING : MB_ICONERROR;
    s.calls.message_box(s.window, text.get(), MB_OK | icon);
}

// A restore left unfinished comes before anything else.
void check_pending(WindowState& s) {
    const Pending pending = s.calls.find_pending(s.history);
    Outcome result;
    switch (pending.kind) {
    case PendingKind::None:
        return;
    case PendingKind::Done:
    case PendingKind::Untouched:
    case PendingKind::Foreign: {
        {
            const Busy busy(s);
            result = s.calls.clear_pending(s.history, pending);
        }
        tell(s, result);
        return;
    }
    case PendingKind::Undecided:
    case PendingKind::EarlierUnfinished:
        break;
    }
    const HeapText text = pending_text(pending, by_path(s.snapshots, pending.before.get()),
                                       by_path(s.snapshots, pending.target.get()));
    Answer answer = Answer::KeepCurrent;
    switch (s.calls.ask_pending(s.window, text.get(), pending.kind == PendingKind::Undecided)) {
    case PendingChoice::PutBefore:
        answer = Answer::PutBefore;
        break;
    case PendingChoice::Finish:
        answer = Answer::Finish;
        break;
    case PendingChoice::KeepCurrent:
        answer = Answer::KeepCurrent;
        break;
    case PendingChoice::Later:
        return;
    }
    {
        const Busy busy(s);
        result = s.calls.settle_pending(s.history, pending, answer);
    }
    tell(s, result);
}

void finish(WindowState& s, const Outcome& outcome) {
    // While a restore is left unfinished, every action stops and says so:
    // the question comes again.
    if (outcome.result == Result::Unfinished) {
        refresh(s, nullptr);
        check_pending(s);
        return;
    }
    tell(s, outcome);
}

void back_up_clicked(WindowState& s) {
    Outcome result;
    {
        const Busy busy(s);
        result = s.calls.back_up(s.history);
    }
    finish(s, result);
}

void restore_clicked(WindowState& s, bool full) {
    const Snapshot* target = selection(s);
    if (!target) return;
    const HeapText name = join_texts({target->name.get()});
    Outcome result;
    {
        const Busy busy(s);
        result = s.calls.restore(s.history, name.get(), full, {ask, &s});
    }
    finish(s, result);
}

void on_command(WindowState& s, int id, int code) {
    if (id == kListId) {
        if (code == LBN_SELCHANGE) update_buttons(s);
        if (code == LBN_SETFOCUS) set_default(s, kBackUpId);
        return;
    }
    if (code == BN_SETFOCUS && (id == kBackUpId || id == kRestoreId || id == kFullRestoreId)) {
        set_default(s, id);
        return;
    }
    if (code != BN_CLICKED || s.busy) return;
    if (id == IDCANCEL) { // Esc, through IsDialogMessage
        DestroyWindow(s.window);
        return;
    }
    // A click posted to a button reaches it even while it is disabled.
    if (!IsWindowEnabled(control(s, id))) return;
    if (id == kBackUpId) back_up_clicked(s);
    if (id == kRestoreId) restore_clicked(s, false);
    if (id == kFullRestoreId) restore_clicked(s, true);
}

bool create_controls(WindowState& s, HINSTANCE instance) {
    const FontUnits units = font_units(s.font.get());
    for (const Slot& slot : kSlots) {
        HWND child = CreateWindowExW(
            slot.ex_style, slot.class_name, slot.text, slot.style, units.across(slot.x),
            units.down(slot.y), units.across(slot.width), units.down(slot.height), s.window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(slot.id)), instance, nullptr);
        if (!child) return false;
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(s.font.get()), FALSE);
    }
    RECT frame{0, 0, units.across(kClientWidth), units.down(kClientHeight)};
    AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
    SetWindowPos(s.window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    SetWindowTextW(control(s, kKeyId), join_texts({kWindowKeyLabel, kGameKey}).get());
    SetWindowTextW(control(s, kFolderId),
                   join_texts({kWindowFolderLabel, s.history.folder.get()}).get());
    return true;
}

LRESULT on_message(WindowState& s, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CREATE:
        if (!create_controls(s, reinterpret_cast<CREATESTRUCTW*>(lparam)->hInstance)) return -1;
        refresh(s, nullptr);
        use_pause(pause_pumping);
        PostMessageW(s.window, kCheckPending, 0, 0);
        return 0;
    case kCheckPending:
        // An action that meets a restore left unfinished asks for it itself.
        if (!s.busy) check_pending(s);
        return 0;
    case WM_COMMAND:
        on_command(s, LOWORD(wparam), HIWORD(wparam));
        return 0;
    case DM_GETDEFID:
        return MAKELRESULT(s.default_button, DC_HASDEFID);
    case WM_ACTIVATE:
        // As a dialog does: the focus is kept while the window is left and
        // given back when it is active again (after a message box, say).
        if (LOWORD(wparam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(s.window, focus)) s.focus = focus;
        } else if (!HIWORD(wparam)) {
            SetFocus(usable(s.focus) ? s.focus : control(s, kListId));
        }
        return 0;
    case WM_CLOSE:
        if (!s.busy) DestroyWindow(s.window);
        return 0;
    case WM_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_DESTROY:
        use_pause(nullptr);
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(s.window, message, wparam, lparam);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* creation =
            static_cast<Creation*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        creation->adopted = true;
        creation->state->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->state));
    }
    auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!state) return DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        state->~WindowState();
        heap_release(state);
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return on_message(*state, message, wparam, lparam);
}

bool register_class(HINSTANCE instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    window_class.lpszClassName = kWindowClass;
    // The sizes the system asks for at its DPI: 48 and 24 pixels at 144.
    window_class.hIcon = static_cast<HICON>(
        LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                   GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR | LR_SHARED));
    window_class.hIconSm = static_cast<HICON>(
        LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                   GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
    return RegisterClassExW(&window_class) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void tell_alone(const Outcome& outcome) {
    const HeapText text = describe(outcome);
    MessageBoxW(nullptr, text.get(), kBackupWindowTitle, MB_OK | MB_ICONERROR);
}

} // namespace

HeapVector<Snapshot> list_current(const History& history) {
    const TreeRead current = read_tree(kGameKey);
    return list_history(history, current);
}

int show_box(HWND owner, const wchar_t* text, UINT style) {
    return MessageBoxW(owner, text, kBackupWindowTitle, style);
}

void pause_pumping(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    bool quit = false;
    WPARAM quit_code = 0;
    for (;;) {
        const DWORD passed = GetTickCount() - start;
        if (passed >= milliseconds) break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - passed, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = true;
                quit_code = message.wParam;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (quit) PostQuitMessage(static_cast<int>(quit_code));
}

HWND create_window(HINSTANCE instance, const History& history, const WindowCalls& calls) {
    if (!register_class(instance)) return nullptr;
    auto* state = new (heap_allocate(1, sizeof(WindowState))) WindowState();
    state->history.profile = copy_text(history.profile);
    state->history.folder = copy_text(history.folder);
    state->calls = calls;
    state->font = message_font();
    Creation creation{state, false};
    HWND window = CreateWindowExW(0, kWindowClass, kBackupWindowTitle, kWindowStyle, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  instance, &creation);
    if (!window && !creation.adopted) {
        state->~WindowState();
        heap_release(state);
    }
    return window;
}

int run_window(HINSTANCE instance) {
    const History history = profile_history();
    const SingleInstance single(history);
    if (single.busy()) {
        tell_alone(outcome(Result::Busy));
        return exit_code(Result::Busy);
    }
    if (!runs_as_desktop_user(probe_desktop_user())) {
        tell_alone(outcome(Result::OtherAccount));
        return exit_code(Result::OtherAccount);
    }
    HWND window = create_window(instance, history);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

} // namespace vorlane::backup
