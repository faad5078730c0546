#include "app/handlers.h"
#include "app/window_description.h"

namespace vorlane {
namespace {

constexpr FontSpec kNoteFont = {L"微软雅黑", -14};
constexpr FontSpec kButtonFont = {L"微软雅黑", -16};

constexpr wchar_t kNoteText[] =
    L"#说明：管理员运行此程序，先关闭游戏，然后设置，之后进入游戏查看或者修改其他"
    L"键位保存即可。";
constexpr wchar_t kDefaultCaption[] = L"设置滚轮下为蹲 滚轮上为跳 + 游戏默认配置";
constexpr wchar_t kHighSpecCaption[] =
    L"设置滚轮上为蹲 滚轮下为跳 + 高配视频模式 "; // trailing blank

constexpr std::uint32_t kMainWindowId = 1;

constexpr WindowRecord kMainWindow = {
    .id = kMainWindowId,
    .title = L"Vorlane",
    .width = 382,
    .height = 267,
    .style = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, // 0x02CA0000
    .ex_style = 0,
    .icon = L"DEFAULT_ICON",
    .background = RGB(255, 255, 255),
    .escape_closes = true,
    .enter_moves_focus = false,
    .f1_opens_help = false,
    .visible = true,
};

// Form order: creation runs backwards through it, stacking and focus forwards.
constexpr ControlRecord kControls[] = {
    {L"标签1",
     ControlKind::NoteLabel,
     130,
     {20, 184, 334, 45},
     kNoteText,
     &kNoteFont,
     false,
     0,
     nullptr},
    {L"按钮2",
     ControlKind::PushButton,
     120,
     {16, 139, 339, 32},
     kDefaultCaption,
     &kButtonFont,
     true,
     0,
     nullptr},
    {L"按钮1",
     ControlKind::PushButton,
     110,
     {16, 96, 339, 32},
     kHighSpecCaption,
     &kButtonFont,
     true,
     0,
     nullptr},
    {L"图片框1",
     ControlKind::PictureBox,
     100,
     {78, 12, 199, 66},
     nullptr,
     nullptr,
     false,
     0,
     L"BANNER"},
};

constexpr Binding kBindings[] = {
    {kMainWindowId, event::created, on_window_created},
    {kMainWindowId, event::will_be_destroyed, on_window_destroying},
    {110, event::clicked, on_preset_clicked},
    {120, event::clicked, on_preset_clicked},
    {100, event::left_button_down, on_banner_pressed},
};

constexpr WindowDescription kMainWindowDescription = {kMainWindow, kControls, kBindings};

} // namespace

const WindowDescription& main_window_description() { return kMainWindowDescription; }

} // namespace vorlane
