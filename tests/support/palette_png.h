#pragma once

// Palette PNGs written here with zlib alone, chunk by chunk: fixtures for the
// picture box that do not come from the program's own code.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane::testing {

struct PaletteEntry {
    std::uint8_t red, green, blue, alpha;
};

namespace png_detail {
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void chunk(std::vector<std::uint8_t>& out, const char* type,
                  const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}
} // namespace png_detail

// An 8-bit palette PNG with a tRNS chunk, as the banner is; `index(x, y)`
// gives each pixel's palette entry.
template <typename Index>
std::vector<std::uint8_t> palette_png(int width, int height,
                                      const std::vector<PaletteEntry>& palette, Index index) {
    using namespace png_detail;
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 3, 0, 0, 0}); // depth 8, palette, no interlace
    chunk(png, "IHDR", header);

    std::vector<std::uint8_t> colours, alphas;
    for (const PaletteEntry& entry : palette) {
        colours.insert(colours.end(), {entry.red, entry.green, entry.blue});
        alphas.push_back(entry.alpha);
    }
    chunk(png, "PLTE", colours);
    chunk(png, "tRNS", alphas);

    std::vector<std::uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0); // filter: none
        for (int x = 0; x < width; ++x)
            rows.push_back(static_cast<std::uint8_t>(index(x, y)));
    }
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> compressed(size);
    compress(compressed.data(), &size, rows.data(), static_cast<uLong>(rows.size()));
    compressed.resize(size);
    chunk(png, "IDAT", compressed);
    chunk(png, "IEND", {});
    return png;
}

} // namespace vorlane::testing
