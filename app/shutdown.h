#pragma once

namespace vorlane {

// After the start routine, or on the way out after a fatal error: no more
// events, windows dropped, OLE released.
void shut_down();

} // namespace vorlane
