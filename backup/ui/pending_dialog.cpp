/*
 * Builds a modal dialog template in memory, runs it and turns the button pressed into a
 * PendingChoice. ask_pending writes the template from kChoices and passes the address of a Setup
 * as the creation parameter. dialog_procedure picks that up in WM_INITDIALOG, gives the controls
 * their font, then has lay_out measure and place them. The order of kChoices is both the tab order
 * and the order from left to right, and its ids carry the answer back through EndDialog.
 */
#include "backup/ui/pending_dialog.h"

#include "backup/ui/backup_texts.h"
#include "backup/ui/font_units.h"
#include "backup/ui/window_texts.h"
#include "platform/heap.h"

namespace vorlane::backup {
namespace {

constexpr int kTextId = 200;
constexpr WORD kButtonAtom = 0x0080, kStaticAtom = 0x0082;

struct Choice {
    int id;
    const wchar_t* text;
    PendingChoice choice;
};
constexpr Choice kChoices[] = {
    {kPutBackId, kPutBackButton, PendingChoice::PutBefore},
    {kFinishId, kFinishButton, PendingChoice::Finish},
    {kKeepId, kKeepCurrentButton, PendingChoice::KeepCurrent},
    {IDCANCEL, kLaterButton, PendingChoice::Later},
};
constexpr int kChoiceCount = static_cast<int>(sizeof kChoices / sizeof kChoices[0]);

// In dialog units (font_units.h).
constexpr int kMargin = 7, kTextWidth = 280, kGap = 10, kButtonGap = 4;
constexpr int kButtonHeight = 14, kButtonLeast = 50, kButtonPadding = 8;

// A DLGTEMPLATE and its items, each DWORD-aligned, as DialogBoxIndirect
// reads them. Positions stay 0: the dialog lays itself out in pixels from
// its font when it starts.
class Template {
  public:
    // `items` must equal the number of item() calls that follow: the count is written here and not
    // corrected later.
    Template(DWORD style, const wchar_t* title, int items) {
        dword(style);
        dword(0);
        words_.push_back(static_cast<WORD>(items));
        for (int i = 0; i < 4; ++i)
            words_.push_back(0); // x, y, cx, cy
        words_.push_back(0);     // no menu
        words_.push_back(0);     // the dialog class
        // The header ends with the title because the style lacks DS_SETFONT; with it, the system
        // would go on to read a font size and name here.
        text(title);
    }
    void item(DWORD style, int id, WORD atom, const wchar_t* title) {
        // An item must start on a DWORD, so an odd count of words gets one of padding. The header
        // is 11 words before its title: a title of 5 characters and its NUL make 17, padded to 18.
        if (words_.size() % 2) words_.push_back(0);
        dword(style);
        dword(0);
        for (int i = 0; i < 4; ++i)
            words_.push_back(0);
        words_.push_back(static_cast<WORD>(id));
        // 0xFFFF marks the next word as a class atom; otherwise a class name would be read here.
        words_.push_back(0xFFFF);
        words_.push_back(atom);
        text(title);
        words_.push_back(0); // no creation data
    }
    // To be called after the last item(), since adding words may move the buffer.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

  private:
    void dword(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    void text(const wchar_t* value) {
        for (const wchar_t* at = value; *at; ++at)
            words_.push_back(static_cast<WORD>(*at));
        words_.push_back(0);
    }
    HeapVector<WORD> words_;
};

// Borrows the text and the font from ask_pending, whose modal call outlasts their use.
struct Setup {
    const wchar_t* text;
    bool can_finish;
    HFONT font;
};

void place(HWND dialog, int id, int x, int y, int width, int height) {
    SetWindowPos(GetDlgItem(dialog, id), nullptr, x, y, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void lay_out(HWND dialog, const Setup& setup) {
    const FontUnits units = font_units(setup.font);
    const int margin_x = units.across(kMargin), margin_y = units.down(kMargin);
    int text_width = units.across(kTextWidth);
    const SIZE text = text_size(setup.font, setup.text, text_width);

    // A width of 0 marks a button the template left out; the placing loop skips it.
    int widths[kChoiceCount] = {};
    int row = 0;
    for (int i = 0; i < kChoiceCount; ++i) {
        if (!GetDlgItem(dialog, kChoices[i].id)) continue;
        const SIZE label = text_size(setup.font, kChoices[i].text, 0);
        widths[i] = label.cx + units.across(2 * kButtonPadding);
        if (widths[i] < units.across(kButtonLeast)) widths[i] = units.across(kButtonLeast);
        // The gap goes before every button but the first: widths 80, 60 and 50 with a gap of 6
        // make 80 + 66 + 56 = 202.
        row += (row ? units.across(kButtonGap) : 0) + widths[i];
    }
    // The text's height was measured at the narrower width, so it still suffices once the text is
    // widened.
    if (row > text_width) text_width = row;
    place(dialog, kTextId, margin_x, margin_y, text_width, text.cy);

    const int buttons_y = margin_y + text.cy + units.down(kGap);
    const int button_height = units.down(kButtonHeight);
    // Aligns the row with the text's right edge: margin 10, text 500 and row 202 start it at 308
    // and end it at 510.
    int x = margin_x + text_width - row;
    for (int i = 0; i < kChoiceCount; ++i) {
        if (!widths[i]) continue;
        place(dialog, kChoices[i].id, x, buttons_y, widths[i], button_height);
        x += widths[i] + units.across(kButtonGap);
    }

    RECT frame{0, 0, margin_x + text_width + margin_x, buttons_y + button_height + margin_y};
    // Grows the client area to the outer window. Left and top may turn negative, so the size is
    // taken from the differences.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // Centred over the owner, within its monitor's work area.
    RECT over{};
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner || !GetWindowRect(owner, &over)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&over, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    int left = (over.left + over.right - width) / 2, top = (over.top + over.bottom - height) / 2;
    // Left and top are clamped last, so a dialog larger than the work area keeps its caption and
    // top left corner in view: width 1000 in 0..800 gives -200, then 0.
    if (left + width > work.right) left = work.right - width;
    if (top + height > work.bottom) top = work.bottom - height;
    if (left < work.left) left = work.left;
    if (top < work.top) top = work.top;
    SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: {
        const Setup& setup = *reinterpret_cast<const Setup*>(lparam);
        // The template names no font, so without this the controls would draw in another font than
        // the one lay_out measures with.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(setup.font), FALSE);
        lay_out(dialog, setup);
        SendMessageW(dialog, DM_SETDEFID, IDCANCEL, 0);
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        return FALSE; // the focus is set
    }
    case WM_COMMAND:
        // Esc and the close box arrive here as IDCANCEL with a high word of 0, which equals
        // BN_CLICKED, so they end the dialog like a click.
        if (HIWORD(wparam) == BN_CLICKED) {
            for (const Choice& choice : kChoices)
                if (LOWORD(wparam) == choice.id) EndDialog(dialog, choice.id);
        }
        return TRUE;
    default:
        break;
    }
    return FALSE;
}

} // namespace

PendingChoice ask_pending(HWND owner, const wchar_t* text, bool can_finish) {
    const UniqueFont font = message_font();
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    // One text plus the buttons; without the finish button that is 1 + 4 - 1 = 4, which is
    // kChoiceCount.
    Template dialog(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, kBackupWindowTitle,
                    can_finish ? 1 + kChoiceCount : kChoiceCount);
    dialog.item(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kTextId, kStaticAtom, text);
    for (const Choice& choice : kChoices) {
        if (choice.id == kFinishId && !can_finish) continue;
        dialog.item(choice.id == IDCANCEL ? kButton | BS_DEFPUSHBUTTON : kButton, choice.id,
                    kButtonAtom, choice.text);
    }
    Setup setup{text, can_finish, font.get()};
    const INT_PTR id = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner,
                                               dialog_procedure, reinterpret_cast<LPARAM>(&setup));
    for (const Choice& choice : kChoices)
        if (id == choice.id) return choice.choice;
    // An id found in no row, such as the -1 returned when the dialog cannot be created, counts as
    // Later.
    return PendingChoice::Later;
}

} // namespace vorlane::backup
