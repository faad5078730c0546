#pragma once

namespace vorlane {

// Holding events: while any hold is in place, raised events reach no handler.
// Each first processes the messages already waiting, as the loop does,
// without waiting for new ones (stopping at a WM_QUIT, which stays in the
// queue), then places or lifts one hold (never fewer than none).
void hold_events();
void resume_events();
// Places a hold without pumping (shutdown, fatal error report).
void hold_events_for_good();

} // namespace vorlane
