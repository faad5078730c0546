#pragma once

#include "platform/heap.h"

#include <cstdint>
#include <span>

namespace vorlane {

// An image as 8-bit blue, green, red and alpha per pixel, top row first.
struct BgraImage {
    int width = 0;
    int height = 0;
    HeapArray<std::uint8_t> pixels;

    bool empty() const { return pixels.empty(); }
};

// Decodes PNG data whole with libpng's simplified reading interface. Data that
// does not start with the PNG signature, or fails to decode, gives an empty
// image.
BgraImage decode_png(std::span<const std::uint8_t> data);

} // namespace vorlane
