/*
 * Describes the main window as constant tables: its frame, its controls and the handlers bound to
 * their events. create_window builds from them, raise_event searches the bindings, and
 * on_preset_clicked reads the clicked button's name from its row. Window state and registry keep
 * pointers into these tables, so they need static storage.
 */
#include "app/control_ids.h"
#include "app/handlers.h"
#include "app/window_description.h"
#include "platform/texts.h"

namespace vorlane {
namespace {

// A negative height sets the character height in pixels instead of the cell height.
constexpr FontSpec kNoteFont = {L"微软雅黑", -14};
constexpr FontSpec kButtonFont = {L"微软雅黑", -16};

// Width and height measure the outer frame, caption included, whereas control placements are
// client coordinates.
constexpr WindowRecord kMainWindow = {
    .id = kMainWindowId,
    .title = kWindowTitle,
    .width = 382,
    .height = 267,
    .style = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, // 0x02CA0000
    .icon = L"DEFAULT_ICON",
    .background = RGB(255, 255, 255),
    .escape_closes = true,
    .visible = true,
};

// Form order: creation runs backwards through it, stacking and focus forwards.
constexpr ControlRecord kControls[] = {
    {.name = L"标签1",
     .kind = ControlKind::NoteLabel,
     .id = kNoteId,
     .placement = {20, 184, 334, 45},
     .text = kNoteText,
     .font = &kNoteFont},
    {.name = L"按钮2",
     .kind = ControlKind::PushButton,
     .id = kButton2Id,
     .placement = {16, 139, 339, 32},
     .text = kDefaultCaption,
     .font = &kButtonFont,
     .tab_stop = true},
    {.name = L"按钮1",
     .kind = ControlKind::PushButton,
     .id = kButton1Id,
     .placement = {16, 96, 339, 32},
     .text = kHighSpecCaption,
     .font = &kButtonFont,
     .tab_stop = true},
    {.name = L"图片框1",
     .kind = ControlKind::PictureBox,
     .id = kBannerId,
     .placement = {78, 12, 199, 66},
     .image = L"BANNER"},
};

// created and clicked are both 0, so only the identifier in the first column tells them apart;
// window and control identifiers must not coincide.
constexpr Binding kBindings[] = {
    {kMainWindowId, event::created, on_window_created},
    {kMainWindowId, event::will_be_destroyed, on_window_destroying},
    {kButton1Id, event::clicked, on_preset_clicked},
    {kButton2Id, event::clicked, on_preset_clicked},
    {kBannerId, event::left_button_down, on_banner_pressed},
};

constexpr WindowDescription kMainWindowDescription = {kMainWindow, kControls, kBindings};

} // namespace

const WindowDescription& main_window_description() { return kMainWindowDescription; }

} // namespace vorlane
