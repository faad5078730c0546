/*
 * Builds outcomes whose unset fields keep their defaults; failure adds step and error to what
 * outcome returns.
 */
#include "backup/actions/outcome.h"

namespace vorlane::backup {

Outcome outcome(Result result, const wchar_t* file) {
    Outcome o;
    o.result = result;
    // With a null file, the path stays default-constructed.
    if (file) o.file = join_texts({file});
    return o;
}

Outcome failure(Step step, DWORD error, const wchar_t* file) {
    Outcome o = outcome(Result::Failed, file);
    o.step = step;
    o.error = error;
    return o;
}

} // namespace vorlane::backup
