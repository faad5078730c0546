#pragma once

#include <windows.h>

namespace vorlane::testing {

// A date and time; the day of the week and the milliseconds stay 0.
inline SYSTEMTIME at(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second = 0) {
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    return time;
}

} // namespace vorlane::testing
