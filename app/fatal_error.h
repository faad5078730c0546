#pragma once

#include <cstddef>

namespace vorlane {

// Shows the error box (no owner, error icon), then shuts down and ends the
// process with exit code -1. Events stay held from the first step on.
[[noreturn]] void report_fatal_error(const wchar_t* message);
[[noreturn]] void report_out_of_memory(std::size_t bytes);

} // namespace vorlane
