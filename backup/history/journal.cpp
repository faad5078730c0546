#include "backup/history/journal.h"

namespace vorlane::backup {

Journal read_journal(const History&) { return {}; }
DWORD write_journal(const History&, bool, const wchar_t*, const wchar_t*) {
    return ERROR_CALL_NOT_IMPLEMENTED;
}
DWORD remove_journal(const History&) { return ERROR_SUCCESS; }

} // namespace vorlane::backup
