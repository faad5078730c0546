#pragma once

#include <windows.h>

namespace vorlane::backup {

// What the player chose for a restore left unfinished.
enum class PendingChoice { PutBefore, Finish, KeepCurrent, Later };

// The dialog's buttons; 以后再说 is IDCANCEL (Esc and the close box too).
enum PendingButton : int { kPutBackButton = 201, kFinishButton, kKeepButton };

// A modal dialog over `owner`, from a template made in memory (user32 alone,
// no resource): `text`, then 放回恢复之前的设置, 完成这次恢复 (where
// `can_finish`), 保留现在的设置 and 以后再说, the default, which changes
// nothing. Laid out from the message font, so that nothing is cut off.
PendingChoice ask_pending(HWND owner, const wchar_t* text, bool can_finish);

} // namespace vorlane::backup
