/*
 * Decodes in two steps: the begin call reads the header, which gives the size of the pixel buffer,
 * and the finish call fills that buffer.
 */
#include "platform/png_image.h"

#include <png.h>

#include <cstring>

namespace vorlane {

BgraImage decode_png(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t kSignatureStart[] = {0x89, 0x50, 0x4E, 0x47};
    if (data.size() < sizeof kSignatureStart ||
        std::memcmp(data.data(), kSignatureStart, sizeof kSignatureStart) != 0)
        return {};

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return {};
    // Set after the header is read, which stores the file's own format here, and before
    // PNG_IMAGE_SIZE, which depends on it: 3 by 2 pixels at 4 bytes take 24.
    image.format = PNG_FORMAT_BGRA;

    BgraImage result;
    result.pixels = HeapArray<std::uint8_t>(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    return result;
}

} // namespace vorlane
