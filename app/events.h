#pragma once

#include "app/event_record.h"

namespace vorlane {

// Delivers the record to the handler that the raising window's description
// binds to it. Returns whether a handler ran; has_result and result then
// hold its answer. Nothing runs while events are held.
bool raise_event(EventRecord& record);

// How many holds are in place (app/event_hold.h places and lifts them).
int hold_count();
void add_event_hold();
void remove_event_hold(); // never below 0

// Sees every raised event, delivered or not (tests of event order).
using EventTrace = void (*)(const EventRecord& record, bool delivered);
void set_event_trace(EventTrace trace);

} // namespace vorlane
