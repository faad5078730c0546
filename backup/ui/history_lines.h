#pragma once

// The texts the window makes of the history: pure functions of what the
// actions and the listing hand over, so that each can be read as the player
// reads it.

#include "backup/actions/actions.h"
#include "backup/history/snapshot.h"
#include "platform/heap_text.h"

namespace vorlane::backup {

// When and why: "2027年1月4日 13:30　备份".
HeapText snapshot_title(const Snapshot& snapshot);

// What a snapshot holds: "你自己的设置", "不是备份：被占用", ...
const wchar_t* holds_text(const Snapshot& snapshot);

// One line of the list: when, why and what it holds, and where the registry
// editor would not bring it back exactly, that too.
HeapText history_line(const Snapshot& snapshot);

// The question the window asks before a restore, counted from `change`.
HeapText question_text(Question question, const Snapshot& target, const Change& change);

// The text of the dialog for a restore left unfinished (Undecided or
// EarlierUnfinished), naming the snapshots: `before` and `target` are those
// of the listing whose paths the pending restore names, or null where none
// is, and then the path itself is shown.
HeapText pending_text(const Pending& pending, const Snapshot* before, const Snapshot* target);

} // namespace vorlane::backup
