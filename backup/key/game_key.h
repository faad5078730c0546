#pragma once

#include "presets/preset_scripts.h"

#include <cstddef>
#include <string_view>

namespace vorlane::backup {

// An ASCII text of the preset tables as a wide literal, made while compiling.
template <std::size_t N> struct WideText {
    wchar_t text[N + 1] = {};
    constexpr explicit WideText(std::string_view ascii) {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = static_cast<wchar_t>(ascii[i]);
    }
};

// The game's key, the one both presets write below: what a backup holds.
inline constexpr WideText<presets::kGameKey.size()> kGameKeyText{presets::kGameKey};
inline constexpr const wchar_t* kGameKey = kGameKeyText.text;
// The key's path without "HKEY_CURRENT_USER\", as the registry API takes it.
inline constexpr std::wstring_view kCurrentUserRoot = L"HKEY_CURRENT_USER\\";
static_assert(presets::kGameKey.starts_with("HKEY_CURRENT_USER\\"));

// The backup, in the player's profile folder: the name earlier releases
// used, so that their backups are found and judged.
inline constexpr wchar_t kBackupFileName[] = L"CSO2-backup.reg";
static_assert(presets::kGameKey.ends_with("\\CSO2"));
// Files the program makes beside it; each name ends in a date and time
// (YYYYMMDD-HHMMSS) and, where two are made in one second, a number.
inline constexpr wchar_t kNewBackupStem[] = L"CSO2-backup-new-";
inline constexpr wchar_t kSetAsideStem[] = L"CSO2-backup-set-aside-";
inline constexpr wchar_t kSavedStem[] = L"CSO2-before-restore-";
// A saved copy keeps this mark until the change it guards is proven. Found
// at start, it means a restore that did not finish.
inline constexpr wchar_t kInProgressMark[] = L"-in-progress";
inline constexpr wchar_t kRegExtension[] = L".reg";
inline constexpr wchar_t kInProgressPattern[] = L"CSO2-before-restore-*-in-progress.reg";

} // namespace vorlane::backup
