#pragma once

#include <cstdint>
#include <span>

namespace vorlane {

// The bytes of an RCDATA resource of the executable, or an empty span when it
// is missing. Resource data stays mapped for the life of the process.
std::span<const std::uint8_t> embedded_data(const wchar_t* name);

} // namespace vorlane
