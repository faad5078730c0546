#include "backup/ui/backup_window.h"

namespace vorlane::backup {

int run_window(HINSTANCE) { return 1; }

} // namespace vorlane::backup
