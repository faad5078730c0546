#pragma once

#include <cstdint>

namespace vorlane {

// The main window's identifier, by which its own events name it.
inline constexpr std::uint32_t kMainWindowId = 1;

// Its controls' identifiers (GetDlgCtrlID), by which their events name them.
inline constexpr int kBannerId = 100;  // 图片框1
inline constexpr int kButton1Id = 110; // 按钮1, the high-spec preset
inline constexpr int kButton2Id = 120; // 按钮2, the default preset
inline constexpr int kNoteId = 130;    // 标签1

} // namespace vorlane
