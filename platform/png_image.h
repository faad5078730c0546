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

// Decodes PNG data whole with libpng's simplified reading interface. Data is
// taken for a PNG when its first four bytes are those of the PNG signature
// (89 50 4E 47), a quick test of what the data claims to be; libpng then checks
// all eight bytes, so a damaged signature still fails. Data that is not taken
// for a PNG, or fails to decode, gives an empty image.
BgraImage decode_png(std::span<const std::uint8_t> data);

} // namespace vorlane
