/*
 * Holds the data of both registry scripts as compile-time constants and replays it into a sink.
 * Bindings and options are first gathered in a Tables object, which opt::size measures and
 * opt::encode turns into the bytes of the binary value opt; the write functions then send that
 * array along with the plain values. Both presets share kOptions and pick their own column, while
 * each has its own binding table. Enumerator values go straight into the encoded bytes, so
 * renumbering one that a row uses changes the scripts.
 */
#pragma once

// What the two preset scripts say, as tables, and the order in which their
// lines are written. preset_table.cpp turns them into the embedded bytes while
// the program is compiled; the tests compare those bytes with the reviewed
// scripts in tests/presets/golden.
//
// The high-spec preset sets the game's display, adapter and sound settings and
// binds the mouse wheel up to crouch and down to jump. The default preset sets
// the launcher's two values and binds the wheel up to jump and down to crouch.

#include <cstdint>
#include <string_view>

#include "presets/opt_value.h"
#include "presets/registry_script.h"

namespace vorlane::presets {

using opt::flagged, opt::float32, opt::int16, opt::text, opt::word;
using regscript::number, regscript::string;

// The key paths are raw literals, so each backslash is typed once. A registry script has no nested
// headers: every header names its full path, which is why the parent is repeated in the constants
// below and a rename has to be made in all of them.
inline constexpr std::string_view kNexonKey = R"(HKEY_CURRENT_USER\Software\NEXON)";
inline constexpr std::string_view kGameKey = R"(HKEY_CURRENT_USER\Software\NEXON\CSO2)";
inline constexpr std::string_view kSettingsKey =
    R"(HKEY_CURRENT_USER\Software\NEXON\CSO2\Settings)";
inline constexpr std::string_view kLauncherKey =
    R"(HKEY_CURRENT_USER\Software\NEXON\CSO2\CSO2Launcher)";
// This key and the Temp key below both get a value named s1, a number here and a string there.
// They do not collide because value names are scoped to their key.
inline constexpr std::string_view kServerKey =
    R"(HKEY_CURRENT_USER\Software\NEXON\CSO2\CSO2Launcher\Server)";
inline constexpr std::string_view kTempKey =
    R"(HKEY_CURRENT_USER\Software\NEXON\CSO2\CSO2Launcher\Temp)";

// The high-spec preset's settings under Settings, in the order written.
inline constexpr regscript::Value kSettings[] = {
    number("AutoConfigVersion", 1),
    number("ScreenWidth", 1920),
    number("ScreenHeight", 1080),
    number("ScreenWindowed", 1),
    number("ScreenMSAA", 8),
    number("ScreenMSAAQuality", 2),
    number("MotionBlur", 1),
    number("ShadowDepthTexture", 1),
    string("ScreenMonitorGamma", "2.200000"),
    number("mat_forceaniso", 16),
    number("mat_picmip", 0xffffffff),
    number("mat_trilinear", 0),
    number("mat_vsync", 0),
    number("mat_forcehardwaresync", 1),
    number("mat_parallaxmap", 0),
    number("mat_reducefillrate", 0),
    number("r_shadowrendertotexture", 0),
    number("r_rootlod", 0),
    number("r_waterforceexpensive", 1),
    number("r_waterforcereflectentities", 1),
    number("mat_antialias", 8),
    number("mat_aaquality", 2),
    number("mat_specular", 1),
    number("mat_bumpmap", 1),
    number("mat_hdr_level", 2),
    number("mat_colorcorrection", 1),
    number("mat_cso2ao", 1),
    number("mat_cso2vignetting", 1),
    number("mat_cso2usepresetvideo", 0),
    number("mat_cso2presetlevel", 6),
    number("mat_cso2effectdetail", 2),
    number("mat_cso2shadowlevel", 2),
    number("VendorID", 0x10de),
    number("DeviceID", 0x1187),
    number("DXLevel_V1", 95),
    string("volume", "0.590000"),
    string("Snd_MusicVolume", "0.000000"),
    string("voice_scale", "0.680000"),
    string("Snd_Surround_Speakers", "7"),
    string("Snd_PitchQuality", "1"),
    string("dsp_slow_cpu", "0"),
    string("dsp_enhance_stereo", "0"),
    string("snd_lobbymusic", "0"),
};

// The launcher's account identifier that the default preset stores.
inline constexpr std::string_view kAccountId = "20873961452";

// The game's button codes for the buttons the presets bind.
enum class Button : std::uint16_t {
    // Each code is stored as a 16-bit little-endian number after the record's type byte. Codes
    // start at 1, so digit n is n + 1 and not n. The high-spec row for Key0, type 0x02 with Slot0
    // (53, or 0x35), becomes the bytes 02 01 00 35 00.
    Key0 = 1,
    Key1 = 2,
    Key2 = 3,
    Key3 = 4,
    Key4 = 5,
    Key5 = 6,
    Key6 = 7,
    Key7 = 8,
    Key8 = 9,
    Key9 = 10,
    // Letters continue directly after Key9 in alphabetical order: a letter's code is 11 plus its
    // distance from A.
    KeyA = 11,
    KeyB = 12,
    KeyC = 13,
    KeyD = 14,
    KeyE = 15,
    KeyF = 16,
    KeyG = 17,
    KeyH = 18,
    // The jump from 18 keeps that distance: M is 12 letters after A, so 11 + 12 = 23. The same
    // holds for Q (11 + 16 = 27) and Z (11 + 25 = 36).
    KeyM = 23,
    KeyN = 24,
    KeyQ = 27,
    KeyR = 28,
    KeyS = 29,
    KeyT = 30,
    KeyU = 31,
    KeyV = 32,
    KeyW = 33,
    KeyX = 34,
    KeyY = 35,
    KeyZ = 36,
    // Bound in kDefaultBindings alone. The numbers cross over: Pad1 (38) goes to QuickBuy1 (46)
    // and Pad2 (39) to QuickBuy2 (45).
    Pad1 = 38,
    Pad2 = 39,
    LeftBracket = 53,
    RightBracket = 54,
    Backquote = 57,
    Comma = 58,
    Period = 59,
    // Carries the second binding of Jump, so its type bytes are 0x65 and 0x5d, and both leave 5
    // under the mask 7. The kind 2 record of Jump belongs to a wheel direction.
    Space = 65,
    Tab = 67,
    CapsLock = 68,
    Escape = 70,
    LeftShift = 79,
    LeftControl = 83,
    // The arrows are second bindings of the four moves, whose first bindings are W, A, S and D. A
    // move thus takes two records with one action number, kind 2 for the letter and kind 5 for the
    // arrow.
    Up = 88,
    Left = 89,
    Down = 90,
    Right = 91,
    // Function key n has the code 91 + n, which gives 101 for F10 and 103 for F12 further down.
    F1 = 92,
    F2 = 93,
    F3 = 94,
    F4 = 95,
    F5 = 96,
    F10 = 101,
    F12 = 103,
    MouseLeft = 107,
    MouseRight = 108,
    MouseMiddle = 109,
    Mouse4 = 110,
    Mouse5 = 111,
    // The high-spec row (0x72, Crouch) encodes to 72 70 00 28 00 and the default row (0x0a, Jump)
    // to 0a 70 00 03 00, since 112 is 0x70. To swap the directions, change the action in the rows
    // of both wheel codes together, or both would do the same.
    WheelUp = 112,
    // Encodes to 6a 71 00 03 00 in the high-spec value (Jump) and to 4a 71 00 28 00 in the default
    // value (Crouch).
    WheelDown = 113,
};

// The game's action numbers.
enum class Action : std::uint16_t {
    // Zero is a real action and not a mark for an unbound button: MouseLeft (107, or 0x6b) in the
    // high-spec table becomes 02 6b 00 00 00. A button without an action simply has no row.
    Attack = 0,
    // Slot numbers follow no pattern (Slot8 is 1, Slot1 is 7, Slot0 is 53), so an action cannot be
    // computed from a digit key; each pairing is spelled out as a row.
    Slot8 = 1,
    Chat = 2,
    Jump = 3,
    Walk = 4,
    Spray = 5,
    Slot2 = 6,
    Slot1 = 7,
    TeamMenu = 8,
    RecordDemo = 9,
    Slot6 = 10,
    BuyMenu = 11,
    Slot9 = 12,
    Marker = 13,
    TurnRight = 14,
    ShowFps = 15,
    Back = 16,
    ToggleCrouch = 17,
    Inspect = 18,
    MoveRight = 19,
    GameMenu = 20,
    Voice = 21,
    Radio2 = 22,
    QuickGrenade = 23,
    WeaponSkill = 24,
    Slot7 = 25,
    Radio1 = 26,
    Console = 27,
    MuteVoice = 28,
    Rebuy = 29,
    FireMode = 30,
    LastWeapon = 31,
    MoveLeft = 32,
    ShowMap = 33,
    BuyAmmo1 = 34,
    TeamChat = 35,
    Forward = 36,
    Slot5 = 37,
    Use = 38,
    MapZoomIn = 39,
    Crouch = 40,
    TurnLeft = 41,
    NetGraph = 42,
    Slot3 = 43,
    Screenshot = 44,
    QuickBuy2 = 45,
    QuickBuy1 = 46,
    Quit = 47,
    Attack2 = 48,
    Drop = 49,
    LookUp = 50,
    LookDown = 51,
    BuyAmmo2 = 52,
    Slot0 = 53,
    ClearDecals = 54,
    Reload = 55,
    Slot4 = 56,
    Zoom = 57,
    Radio3 = 58,
    Help = 59,
    NightVision = 60,
    MapZoomOut = 61,
    AutoRun = 62,
    Scoreboard = 63,
    // The largest action number, still written in two bytes: the high-spec row for F3 (94, or
    // 0x5e) becomes e2 5e 00 40 00.
    AutoBuy = 64,
};

using BindingRow = opt::Binding<Button, Action>;

// The key bindings, ordered by button code as the game stores them. The type
// byte's low three bits are the record kind (2, or 5 for the second binding of
// the six actions that have two buttons); its upper bits are the game's own
// and differ between the presets. The two presets bind the same buttons to the
// same actions except the wheel, which they bind the opposite ways.
inline constexpr BindingRow kHighSpecBindings[] = {
    {Button::Key0, Action::Slot0, 0x02},
    {Button::Key1, Action::Slot1, 0x72},
    {Button::Key2, Action::Slot2, 0x32},
    {Button::Key3, Action::Slot3, 0x02},
    {Button::Key4, Action::Slot4, 0xfa},
    {Button::Key5, Action::Slot5, 0x22},
    {Button::Key6, Action::Slot6, 0xa2},
    {Button::Key7, Action::Slot7, 0x2a},
    {Button::Key8, Action::Slot8, 0xca},
    {Button::Key9, Action::Slot9, 0x2a},
    {Button::KeyA, Action::MoveLeft, 0xda},
    {Button::KeyB, Action::BuyMenu, 0x62},
    {Button::KeyC, Action::Radio3, 0x42},
    {Button::KeyD, Action::MoveRight, 0xda},
    {Button::KeyE, Action::Use, 0x12},
    {Button::KeyF, Action::Inspect, 0x82},
    {Button::KeyG, Action::Drop, 0xea},
    {Button::KeyH, Action::WeaponSkill, 0xd2},
    {Button::KeyM, Action::TeamMenu, 0x7a},
    {Button::KeyN, Action::NightVision, 0xd2},
    {Button::KeyQ, Action::LastWeapon, 0xc2},
    {Button::KeyR, Action::Reload, 0xba},
    {Button::KeyS, Action::Back, 0x82},
    {Button::KeyT, Action::Spray, 0xf2},
    {Button::KeyU, Action::TeamChat, 0xba},
    {Button::KeyV, Action::Voice, 0xfa},
    {Button::KeyW, Action::Forward, 0xb2},
    {Button::KeyX, Action::Radio2, 0x22},
    {Button::KeyY, Action::Chat, 0x2a},
    {Button::KeyZ, Action::Radio1, 0x32},
    {Button::LeftBracket, Action::MapZoomOut, 0xea},
    {Button::RightBracket, Action::MapZoomIn, 0x5a},
    {Button::Backquote, Action::Console, 0xea},
    {Button::Comma, Action::BuyAmmo1, 0x72},
    {Button::Period, Action::BuyAmmo2, 0x2a},
    {Button::Space, Action::Jump, 0x65}, // kind 5
    {Button::Tab, Action::Scoreboard, 0x2a},
    {Button::CapsLock, Action::ShowMap, 0x92},
    {Button::Escape, Action::GameMenu, 0x2a},
    {Button::LeftShift, Action::Walk, 0x4a},
    {Button::LeftControl, Action::Crouch, 0x75}, // kind 5
    {Button::Up, Action::Forward, 0x5d},         // kind 5
    {Button::Left, Action::MoveLeft, 0x65},      // kind 5
    {Button::Down, Action::Back, 0xad},          // kind 5
    {Button::Right, Action::MoveRight, 0x35},    // kind 5
    {Button::F1, Action::Help, 0x22},
    {Button::F2, Action::Rebuy, 0x32},
    {Button::F3, Action::AutoBuy, 0xe2},
    {Button::F4, Action::Screenshot, 0x72},
    {Button::F10, Action::Quit, 0xda},
    {Button::F12, Action::NetGraph, 0x2a},
    {Button::MouseLeft, Action::Attack, 0x02},
    {Button::MouseRight, Action::Attack2, 0xc2},
    {Button::MouseMiddle, Action::QuickGrenade, 0x3a},
    {Button::Mouse4, Action::FireMode, 0xd2},
    {Button::Mouse5, Action::Marker, 0x7a},
    {Button::WheelUp, Action::Crouch, 0x72},
    {Button::WheelDown, Action::Jump, 0x6a},
};

// As above, with the wheel the other way round, the screenshot on F5
// instead of F4, and the two quick-buy keys on the number pad.
inline constexpr BindingRow kDefaultBindings[] = {
    {Button::Key0, Action::Slot0, 0x2a},
    {Button::Key1, Action::Slot1, 0x42},
    {Button::Key2, Action::Slot2, 0x5a},
    {Button::Key3, Action::Slot3, 0x42},
    {Button::Key4, Action::Slot4, 0x72},
    {Button::Key5, Action::Slot5, 0x32},
    {Button::Key6, Action::Slot6, 0xda},
    {Button::Key7, Action::Slot7, 0xe2},
    {Button::Key8, Action::Slot8, 0x02},
    {Button::Key9, Action::Slot9, 0x9a},
    {Button::KeyA, Action::MoveLeft, 0xda},
    {Button::KeyB, Action::BuyMenu, 0x3a},
    {Button::KeyC, Action::Radio3, 0xd2},
    {Button::KeyD, Action::MoveRight, 0x32},
    {Button::KeyE, Action::Use, 0xba},
    {Button::KeyF, Action::Inspect, 0xda},
    {Button::KeyG, Action::Drop, 0x7a},
    {Button::KeyH, Action::WeaponSkill, 0x3a},
    {Button::KeyM, Action::TeamMenu, 0xaa},
    {Button::KeyN, Action::NightVision, 0x0a},
    {Button::KeyQ, Action::LastWeapon, 0x1a},
    {Button::KeyR, Action::Reload, 0xaa},
    {Button::KeyS, Action::Back, 0x4a},
    {Button::KeyT, Action::Spray, 0x6a},
    {Button::KeyU, Action::TeamChat, 0x92},
    {Button::KeyV, Action::Voice, 0xfa},
    {Button::KeyW, Action::Forward, 0xba},
    {Button::KeyX, Action::Radio2, 0x6a},
    {Button::KeyY, Action::Chat, 0x0a},
    {Button::KeyZ, Action::Radio1, 0x12},
    {Button::Pad1, Action::QuickBuy1, 0x02},
    {Button::Pad2, Action::QuickBuy2, 0x22},
    {Button::LeftBracket, Action::MapZoomOut, 0xa2},
    {Button::RightBracket, Action::MapZoomIn, 0xda},
    {Button::Backquote, Action::Console, 0x3a},
    {Button::Comma, Action::BuyAmmo1, 0xba},
    {Button::Period, Action::BuyAmmo2, 0x62},
    {Button::Space, Action::Jump, 0x5d}, // kind 5
    {Button::Tab, Action::Scoreboard, 0x8a},
    {Button::CapsLock, Action::ShowMap, 0xba},
    {Button::Escape, Action::GameMenu, 0x82},
    {Button::LeftShift, Action::Walk, 0x62},
    {Button::LeftControl, Action::Crouch, 0x45}, // kind 5
    {Button::Up, Action::Forward, 0x2d},         // kind 5
    {Button::Left, Action::MoveLeft, 0x25},      // kind 5
    {Button::Down, Action::Back, 0xfd},          // kind 5
    {Button::Right, Action::MoveRight, 0xc5},    // kind 5
    {Button::F1, Action::Help, 0x3a},
    {Button::F2, Action::Rebuy, 0x3a},
    {Button::F3, Action::AutoBuy, 0x52},
    {Button::F5, Action::Screenshot, 0x02},
    {Button::F10, Action::Quit, 0xba},
    {Button::F12, Action::NetGraph, 0x82},
    {Button::MouseLeft, Action::Attack, 0xaa},
    {Button::MouseRight, Action::Attack2, 0x42},
    {Button::MouseMiddle, Action::QuickGrenade, 0x72},
    {Button::Mouse4, Action::FireMode, 0x2a},
    {Button::Mouse5, Action::Marker, 0xa2},
    {Button::WheelUp, Action::Jump, 0x0a},
    {Button::WheelDown, Action::Crouch, 0x4a},
};

// The options in the game's own order, the same in both presets. One value
// stands for both presets; two are the high-spec and the default value.
inline constexpr opt::OptionRow kOptions[] = {
    {200, flagged(int16(1)), int16(1)},
    {27, int16(0), int16(1)},
    {26, int16(1), int16(0)},
    {69, int16(4)},
    {71, float32(1.0f)},
    {45, int16(1)},
    {79, float32(0.6f)},
    {187, float32(1.1f)},
    {49, int16(0)},
    {47, int16(0), flagged(int16(0))},
    {117, int16(255)},
    {189, int16(1)},
    {44, int16(0)},
    {38, int16(2)},
    {46, float32(2.5f), flagged(float32(2.5f))},
    {161, int16(1)},
    {48, int16(0), flagged(int16(0))},
    {179, int16(5)},
    {180, int16(1)},
    {4, float32(0.15f)},
    {67, float32(0.15f)},
    {142, int16(1)},
    {185, int16(3)},
    {81, int16(0)},
    {55, int16(0)},
    {121, int16(0)},
    {66, int16(0)},
    {73, int16(0)},
    {157, float32(3.0f), float32(1.0f)},
    {145, int16(0)},
    {32, float32(1.5f)},
    {166, float32(0.65f)},
    {194, int16(0)},
    {192, int16(0)},
    {111, word(65)},
    {128, float32(0.9f)},
    {54, int16(0)},
    {11, float32(0.65f)},
    {106, float32(1.02f), int16(1)},
    {51, int16(1)},
    {105, int16(0)},
    {116, int16(4)},
    {193, int16(20)},
    {84, int16(0)},
    {101, int16(1)},
    {75, int16(2), flagged(int16(2))},
    {168, int16(0)},
    {10, int16(1)},
    {22, int16(1)},
    {102, float32(0.5f)},
    {184, int16(30)},
    {115, float32(2.5f)},
    {191, float32(1.0f), float32(0.5f)},
    {21, int16(30), flagged(int16(30))},
    {158, int16(3)},
    {173, word(800)},
    {108, int16(4)},
    {149, int16(1)},
    {107, int16(0)},
    {112, float32(0.7f)},
    {3, word(300)},
    {50, int16(0), int16(1)},
    {1, int16(60)},
    {164, int16(50)},
    {23, int16(0), flagged(int16(0))},
    {110, int16(0)},
    {28, int16(0)},
    {162, int16(1)},
    {64, int16(1)},
    {35, int16(0)},
    {188, int16(1)},
    {169, int16(0)},
    {43, float32(0.7f)},
    {63, int16(0), flagged(int16(0))},
    {159, float32(0.9f)},
    {24, int16(1)},
    {74, int16(1)},
    {34, word(144)},
    {195, int16(1), int16(0)},
    {199, int16(1), int16(0)},
    {147, int16(0)},
    {155, int16(0)},
    {60, int16(1)},
    {114, int16(1)},
    {19, int16(0), flagged(int16(0))},
    {16, word(250), flagged(word(250))},
    {109, int16(0)},
    {100, int16(1), int16(0)},
    {39, int16(1)},
    {41, int16(2)},
    {183, int16(3)},
    {65, float32(0.75f)},
    {124, float32(0.5f)},
    {167, float32(0.75f)},
    {36, int16(1)},
    {30, int16(0)},
    {196, int16(2), int16(1)},
    {92, float32(1.0f)},
    {177, int16(0)},
    {40, float32(0.25f)},
    {151, int16(4)},
    {96, float32(0.8f), float32(0.5f)},
    {143, int16(0)},
    {120, int16(1)},
    {197, int16(80), int16(100)},
    {87, int16(1)},
    {12, word(144), flagged(word(144))},
    {140, int16(2)},
    {5, float32(0.85f)},
    {91, int16(0)},
    {125, int16(1)},
    {18, int16(0), flagged(int16(0))},
    {56, int16(1)},
    {42, int16(1)},
    {137, int16(0)},
    {198, word(500)},
    {118, float32(0.9f)},
    {141, int16(15)},
    {17, int16(1), flagged(int16(1))},
    {126, int16(0)},
    {13, int16(0), flagged(int16(0))},
    {93, int16(0)},
    {68, int16(0)},
    {85, int16(0)},
    {98, int16(10)},
    {89, int16(0)},
    {83, int16(1)},
    {88, int16(60)},
    {103, int16(2)},
    {14, int16(0), flagged(int16(0))},
    {130, int16(128)},
    {153, int16(0)},
    {62, float32(0.25f)},
    {58, int16(1)},
    {59, int16(1)},
    {150, float32(1.1f)},
    {165, int16(0)},
    {104, int16(1)},
    {29, float32(0.25f)},
    {52, text("all")},
    {146, int16(0)},
    {172, int16(1)},
    {119, int16(0)},
    {163, int16(0)},
    {15, int16(0)},
    {160, int16(0)},
    {31, float32(1.5f)},
    {131, float32(1.0f)},
    {171, int16(1)},
    {72, int16(1)},
    {127, int16(2)},
    {201, float32(0.65f)},
    {6, int16(5)},
    {37, int16(30)},
    {8, int16(-135)},
    {144, int16(0)},
    {156, int16(1)},
    {186, int16(1), flagged(int16(1))},
    {78, int16(1)},
    {9, int16(3)},
    {190, int16(6), int16(1)},
    {154, int16(1)},
    {132, word(1000)},
    {2, int16(1)},
    {170, int16(1)},
    {90, int16(0)},
    {181, int16(0)},
    {86, int16(5)},
    {7, int16(3)},
    {134, int16(0)},
    {113, int16(1)},
    {136, int16(0)},
    {133, word(1000)},
    {57, int16(1)},
    {25, int16(0)},
    {95, int16(0)},
};

// The first record of each value, kind 1, differs only in its upper bits.
inline constexpr opt::Tables<BindingRow> kHighSpecOptTables{0x11, kHighSpecBindings, kOptions,
                                                            &opt::OptionRow::high_spec};
// The member pointer makes encode read by_default from each shared row, so one option table serves
// two values. The type byte 0xa1 leaves 1 under the mask 7, as 0x11 does, which makes it the kind
// 1 record. Bindings and options are held as spans, so the arrays must outlive this object; as
// namespace-scope constants they do.
inline constexpr opt::Tables<BindingRow> kDefaultOptTables{0xa1, kDefaultBindings, kOptions,
                                                           &opt::OptionRow::by_default};

// The size is a template argument because the result is a std::array, and encode also writes it
// into the value's length field; taking it from the same tables keeps both in step with the data.
// The initializer is evaluated at compile time, so an array too short for the records stops the
// build.
inline constexpr auto kHighSpecOpt = opt::encode<opt::size(kHighSpecOptTables)>(kHighSpecOptTables);
// Eight bytes longer than the high-spec value: two more bindings add 2 * 5 = 10, and option 106
// saves 2, being an integer here (5 bytes) and a float there (7 bytes). The record count, 1 plus
// bindings plus options, is higher by two.
inline constexpr auto kDefaultOpt = opt::encode<opt::size(kDefaultOptTables)>(kDefaultOptTables);

// Sink: regscript::Writer, or anything else with its member functions.
template <class Sink> constexpr void write_high_spec_script(Sink& s) {
    // Has to come before any key, since the registry editor knows a script by its opening line.
    s.start();
    // Values belong to the last header above them, so this one call places all of kSettings and
    // opt.
    s.key(kSettingsKey);
    // Lines come out in table order. mat_picmip is given as 0xffffffff, the 32-bit pattern of -1,
    // because a registry number has no sign.
    for (const regscript::Value& v : kSettings)
        s.value(v);
    s.binary("opt", kHighSpecOpt);
    s.blank_line();
}

// Writes five headers, of which only Server and Temp receive values. It leaves kSettings out, so
// installing this preset after the high-spec one does not bring back earlier display settings.
template <class Sink> constexpr void write_default_script(Sink& s) {
    s.start();
    // A header with no values creates the key if it is missing and leaves an existing key's values
    // as they are. The same goes for the next two headers.
    s.key(kNexonKey);
    s.blank_line();
    s.key(kGameKey);
    s.blank_line();
    s.key(kLauncherKey);
    s.blank_line();
    s.key(kServerKey);
    // Has to precede the next header; after it, this s1 would land in Temp, where another s1 is
    // written.
    s.value(number("s1", 1));
    s.blank_line();
    s.key(kTempKey);
    // Kept as a string: the identifier is larger than 4294967295, the most a 32-bit registry
    // number can hold.
    s.value(string("s1", kAccountId));
    s.blank_line();
    // An empty line does not end a key: the registry editor files opt under
    // Temp, the last header above it, and the Settings key stays untouched.
    s.binary("opt", kDefaultOpt);
    s.blank_line();
}

} // namespace vorlane::presets
