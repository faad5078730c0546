#include "backup/key/key_difference.h"

namespace vorlane::backup {

Difference difference(const TreeRead&, const RegistryTree&, bool, bool) { return {}; }

Applied apply(const Difference&, bool) { return {}; }

bool reached(const TreeRead&, const RegistryTree&, bool, bool) { return false; }

} // namespace vorlane::backup
