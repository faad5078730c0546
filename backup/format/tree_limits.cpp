#include "backup/format/tree_limits.h"

namespace vorlane::backup {

TreeCheck check_tree(const RegistryTree&) { return {}; }

bool regedit_exact(const RegistryTree&) { return true; }

} // namespace vorlane::backup
