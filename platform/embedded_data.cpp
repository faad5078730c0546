/*
 * Finds a resource in the running executable (the null module) and returns a view of its mapped
 * bytes, so nothing is copied and the caller frees nothing.
 */
#include "platform/embedded_data.h"

#include <windows.h>

namespace vorlane {

std::span<const std::uint8_t> embedded_data(const wchar_t* name) {
    HRSRC info = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!info) return {};
    HGLOBAL loaded = LoadResource(nullptr, info);
    if (!loaded) return {};
    auto* bytes = static_cast<const std::uint8_t*>(LockResource(loaded));
    if (!bytes) return {};
    return {bytes, SizeofResource(nullptr, info)};
}

} // namespace vorlane
