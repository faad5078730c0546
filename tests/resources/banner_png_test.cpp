// Properties of the artwork as it is embedded in the executable: the BANNER
// PNG (an opaque 200 x 66 palette image whose palette carries one unused
// transparent entry) and the DEFAULT_ICON group (three 16-colour images).

#include "platform/embedded_data.h"
#include "platform/png_image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 200;
constexpr std::uint32_t kHeight = 66;
// An index counted from 0, so the alpha table that ends with this entry has 219 bytes.
constexpr std::size_t kTransparentEntry = 218;

// PNG stores its numbers high byte first: 00 00 00 c8 is 200. Each byte is widened before the
// shift so that the top one cannot run into a sign bit. The caller must make sure that four bytes
// are there.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The type is copied, but the data is a view into the PNG's bytes, which must outlive the chunk.
struct Chunk {
    std::string type;
    std::span<const std::uint8_t> data;
};

// Splits the PNG into its chunks, recording a failure (and stopping) at a bad
// signature, a chunk running past the end, or a CRC that does not match.
std::vector<Chunk> read_chunks(std::span<const std::uint8_t> png) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<Chunk> chunks;
    if (png.size() < sizeof kSignature || std::memcmp(png.data(), kSignature, 8) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return chunks;
    }
    std::size_t pos = sizeof kSignature;
    while (pos < png.size()) {
        // Twelve bytes are the least a chunk can take: four each for length, type and CRC, with no
        // data.
        if (png.size() - pos < 12) {
            ADD_FAILURE() << "truncated chunk header at " << pos;
            break;
        }
        const std::uint32_t length = be32(&png[pos]);
        // Compares with what is left instead of adding the length to the position, so a huge
        // length cannot wrap around and pass.
        if (length > png.size() - pos - 12) {
            ADD_FAILURE() << "chunk at " << pos << " runs past the end";
            break;
        }
        // The CRC covers type and data but not the length field. For a 13-byte IHDR at 8, this
        // span is the 17 bytes from 12, the CRC stands at 29 and the next chunk starts at 33.
        std::span<const std::uint8_t> type_and_data = png.subspan(pos + 4, 4 + length);
        const std::uint32_t crc = be32(&png[pos + 8 + length]);
        Chunk chunk{std::string(type_and_data.begin(), type_and_data.begin() + 4),
                    type_and_data.subspan(4)};
        // A mismatch is a non-fatal failure; the chunk is kept and the walk goes on.
        EXPECT_EQ(crc, crc32(0, type_and_data.data(), static_cast<uInt>(type_and_data.size())))
            << chunk.type << " chunk CRC";
        chunks.push_back(chunk);
        pos += 12 + length;
    }
    return chunks;
}

// Gives the first chunk of that type, or null if there is none. The pointer leads into the vector
// and is valid only while that is unchanged.
const Chunk* find_chunk(const std::vector<Chunk>& chunks, const std::string& type) {
    auto it =
        std::find_if(chunks.begin(), chunks.end(), [&](const Chunk& c) { return c.type == type; });
    return it == chunks.end() ? nullptr : &*it;
}

// Inflates the IDAT stream and undoes the row filters: one palette index per
// pixel, top row first. Empty on any error.
std::vector<std::uint8_t> palette_indices(const std::vector<Chunk>& chunks) {
    // The IDAT chunks are pieces of one zlib stream that may be cut at any byte, so they must be
    // joined before inflating.
    std::vector<std::uint8_t> compressed;
    for (const Chunk& c : chunks)
        if (c.type == "IDAT") compressed.insert(compressed.end(), c.data.begin(), c.data.end());
    // Each row is one filter byte followed by one byte per pixel, so the inflated image must be
    // 201 * 66 = 13266 bytes.
    const std::size_t stride = 1 + kWidth;
    std::vector<std::uint8_t> filtered(stride * kHeight);
    // Goes in as the room available and comes back as the bytes written. Too much data makes the
    // call fail; too little is caught by the comparison after it.
    uLongf length = static_cast<uLongf>(filtered.size());
    if (uncompress(filtered.data(), &length, compressed.data(),
                   static_cast<uLong>(compressed.size())) != Z_OK ||
        length != filtered.size())
        return {};

    std::vector<std::uint8_t> pixels(kWidth * kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        const std::uint8_t filter = filtered[y * stride];
        const std::uint8_t* in = &filtered[y * stride + 1];
        std::uint8_t* out = &pixels[y * kWidth];
        // Filters refer to rows already restored, so this points into the output and not into the
        // filtered data. The top row has none above it and counts those values as 0.
        const std::uint8_t* up = y ? out - kWidth : nullptr;
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            // The neighbours to the left, above, and above left. A pixel is one byte here, so the
            // left one is simply the byte before.
            const int a = x ? out[x - 1] : 0;
            const int b = up ? up[x] : 0;
            const int c = up && x ? up[x - 1] : 0;
            int predictor = 0;
            switch (filter) {
            case 0:
                break;
            case 1:
                predictor = a;
                break;
            case 2:
                predictor = b;
                break;
            case 3:
                predictor = (a + b) / 2;
                break;
            case 4: {
                // The Paeth filter takes the neighbour closest to a + b - c, with ties going to
                // the left one, then the upper one. For a = 10, b = 20, c = 15 the estimate is 15
                // and c is taken.
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default:
                return {};
            }
            // The sum is meant to wrap at 256: 250 with a predictor of 10 gives 4.
            out[x] = static_cast<std::uint8_t>(in[x] + predictor);
        }
    }
    return pixels;
}

class BannerPng : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a non-empty
    // PNG and at least one chunk.
    void SetUp() override {
        png = vorlane::embedded_data(L"BANNER");
        ASSERT_FALSE(png.empty()) << "no BANNER resource";
        chunks = read_chunks(png);
        ASSERT_FALSE(chunks.empty());
    }

    std::span<const std::uint8_t> png;
    std::vector<Chunk> chunks;
};

TEST_F(BannerPng, IsAn8BitPaletteImageWithOneUnusedTransparentEntry) {
    ASSERT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    const Chunk& ihdr = chunks.front();
    ASSERT_EQ(ihdr.data.size(), 13u);
    EXPECT_EQ(be32(&ihdr.data[0]), kWidth);
    EXPECT_EQ(be32(&ihdr.data[4]), kHeight);
    EXPECT_EQ(ihdr.data[8], 8) << "bit depth";
    EXPECT_EQ(ihdr.data[9], 3) << "colour type (palette)";
    EXPECT_EQ(ihdr.data[12], 0) << "interlace method";

    const Chunk* plte = find_chunk(chunks, "PLTE");
    ASSERT_NE(plte, nullptr);
    EXPECT_EQ(plte->data.size(), 256u * 3) << "palette entries";

    const Chunk* trns = find_chunk(chunks, "tRNS");
    ASSERT_NE(trns, nullptr);
    // A tRNS table may be shorter than the palette, and entries past its end count as opaque. This
    // one stops right at the transparent entry.
    ASSERT_EQ(trns->data.size(), kTransparentEntry + 1);
    for (std::size_t i = 0; i < trns->data.size(); ++i)
        EXPECT_EQ(trns->data[i], i == kTransparentEntry ? 0 : 255) << "alpha of entry " << i;

    const std::vector<std::uint8_t> pixels = palette_indices(chunks);
    // Has to come before the count below, which would also find 0 in the empty result of a failed
    // decode.
    ASSERT_EQ(pixels.size(), std::size_t{kWidth} * kHeight) << "image data does not decode";
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), kTransparentEntry), 0)
        << "pixels use the transparent entry";
}

TEST_F(BannerPng, CarriesResolutionAndColourSpaceChunks) {
    const Chunk* phys = find_chunk(chunks, "pHYs");
    ASSERT_NE(phys, nullptr);
    ASSERT_EQ(phys->data.size(), 9u);
    // 2835 pixels per metre is about 72 per inch.
    EXPECT_EQ(be32(&phys->data[0]), 2835u) << "pixels per metre, x";
    EXPECT_EQ(be32(&phys->data[4]), 2835u) << "pixels per metre, y";
    EXPECT_EQ(phys->data[8], 1) << "unit (metre)";

    const Chunk* chrm = find_chunk(chunks, "cHRM");
    ASSERT_NE(chrm, nullptr);
    // White point and primaries of sRGB, times 100000.
    constexpr std::array<std::uint32_t, 8> kSrgb = {31270, 32900, 64000, 33000,
                                                    30000, 60000, 15000, 6000};
    ASSERT_EQ(chrm->data.size(), 32u);
    for (std::size_t i = 0; i < kSrgb.size(); ++i)
        EXPECT_EQ(be32(&chrm->data[4 * i]), kSrgb[i]) << "cHRM value " << i;

    // iCCP: a profile name, a zero byte, compression method 0, a zlib stream
    // holding an RGB display profile whose header gives its own size.
    const Chunk* iccp = find_chunk(chunks, "iCCP");
    ASSERT_NE(iccp, nullptr);
    const auto name_end = std::find(iccp->data.begin(), iccp->data.end(), 0);
    ASSERT_LT(name_end + 1, iccp->data.end());
    EXPECT_EQ(*(name_end + 1), 0) << "compression method";
    // The stream starts two bytes past the end of the name, after the zero byte and the
    // compression method.
    const std::span<const std::uint8_t> stream(name_end + 2, iccp->data.end());
    // A profile larger than this makes the inflating fail; it is not cut short unnoticed.
    std::vector<std::uint8_t> profile(64 * 1024);
    uLongf length = static_cast<uLongf>(profile.size());
    ASSERT_EQ(uncompress(profile.data(), &length, stream.data(), static_cast<uLong>(stream.size())),
              Z_OK);
    // An ICC header is 128 bytes long, so the fields read below lie within the data.
    ASSERT_GE(length, 128u);
    EXPECT_EQ(be32(&profile[0]), length) << "profile size field";
    // Three four-character fields in a row, each padded with blanks: the display class, the RGB
    // colour space and the XYZ connection space.
    EXPECT_EQ(std::string(&profile[12], &profile[24]), "mntrRGB XYZ ");
    EXPECT_EQ(std::string(&profile[36], &profile[40]), "acsp");
}

// libpng's own reading: the whole file (the ICC profile included) passes its
// checks, and expanded to RGBA every pixel is opaque. White corners and both
// the logo's blue and the dark text show that the picture is there at all.
TEST_F(BannerPng, DecodesOpaqueWithoutLibpngWarnings) {
    png_image image{};
    // libpng requires the version to be set, and the rest to be zero, before the first call.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    // Must be set between the two calls: it decides both the buffer size, here 200 * 66 * 4 =
    // 52800 bytes, and what the second call writes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) << image.message;
    // A mere warning does not make the read fail, so it needs a check of its own.
    EXPECT_EQ(image.warning_or_error, 0u) << image.message;

    auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &rgba[4 * (y * kWidth + x)]; };
    std::size_t translucent = 0, blue_in_logo = 0, dark_in_text = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = pixel(x, y);
            if (p[3] != 255) ++translucent;
            // The logo is looked for in the square at the left, as wide as the image is high; the
            // text is looked for in the rest.
            if (x < kHeight && p[2] > 200 && p[0] < 140) ++blue_in_logo;
            if (x >= kHeight && p[0] < 80 && p[1] < 80 && p[2] < 100) ++dark_in_text;
        }
    }
    EXPECT_EQ(translucent, 0u);
    EXPECT_GT(blue_in_logo, 500u);
    EXPECT_GT(dark_in_text, 200u);
    for (auto [x, y] :
         {std::pair{0u, 0u}, {kWidth - 1, 0u}, {0u, kHeight - 1}, {kWidth - 1, kHeight - 1}})
        EXPECT_EQ(std::memcmp(pixel(x, y), "\xff\xff\xff\xff", 4), 0) << "corner " << x << "," << y;
}

// The program's decoder takes data for a PNG by the signature's first four
// bytes; libpng checks all eight. A signature damaged in either part gives
// no image, the intact banner its 200 x 66 pixels.
TEST_F(BannerPng, DecoderRefusesADamagedSignature) {
    struct Case {
        const char* what;
        std::size_t at; // the byte changed, or none
        bool decoded;
    };
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    for (const Case c :
         {Case{"intact", kNone, true}, Case{"first byte (0x89)", 0, false}, Case{"'G'", 3, false},
          Case{"CR of the CR LF", 4, false}, Case{"last byte (LF)", 7, false}}) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> data(png.begin(), png.end());
        // Flips a single bit, turning 'G' into 'g' for instance. Offsets 0 and 3 damage the half
        // that the program's decoder tests, 4 and 7 the half that only libpng looks at.
        if (c.at != kNone) data[c.at] ^= 0x20;
        const vorlane::BgraImage image = vorlane::decode_png(data);
        EXPECT_EQ(!image.empty(), c.decoded);
        EXPECT_EQ(image.width, c.decoded ? 200 : 0);
        EXPECT_EQ(image.height, c.decoded ? 66 : 0);
    }
}

// The icon group, as the resource compiler stored it: a GRPICONDIR naming one
// RT_ICON resource per image, each a BITMAPINFOHEADER followed by a 16-entry
// colour table, the 4-bpp colour bitmap and the 1-bpp AND mask.
#pragma pack(push, 2)
struct GroupIconEntry {
    // With the packing of 2 an entry takes 14 bytes, as in the resource; default alignment would
    // pad it to 16 and shift the second and third entries.
    BYTE width, height, colour_count, reserved;
    WORD planes, bit_count;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

// A null module means the running executable. The span views the loaded image, so nothing has to
// be freed; a resource that is not found gives an empty span.
std::span<const std::uint8_t> resource_bytes(const wchar_t* name, const wchar_t* type) {
    HRSRC info = FindResourceW(nullptr, name, type);
    if (!info) return {};
    const void* data = LockResource(LoadResource(nullptr, info));
    return {static_cast<const std::uint8_t*>(data), SizeofResource(nullptr, info)};
}

TEST(DefaultIcon, HoldsExactly16x32And48Pixel16ColourImages) {
    auto group = resource_bytes(L"DEFAULT_ICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */);
    ASSERT_GE(group.size(), sizeof(GroupIconHeader));
    GroupIconHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    EXPECT_EQ(header.type, 1);
    ASSERT_EQ(header.count, 3);
    // The exact size also keeps the loop's copies of the entries within the group.
    ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(GroupIconEntry));

    std::vector<int> sizes;
    for (int i = 0; i < header.count; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        const int size = entry.width;
        sizes.push_back(size);
        SCOPED_TRACE(testing::Message() << size << " px image");
        EXPECT_EQ(entry.height, size);
        EXPECT_EQ(entry.colour_count, 16);
        EXPECT_EQ(entry.bit_count, 4);

        auto image = resource_bytes(MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3) /* RT_ICON */);
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER bmp;
        std::memcpy(&bmp, image.data(), sizeof bmp);
        EXPECT_EQ(bmp.biWidth, size);
        EXPECT_EQ(bmp.biHeight, 2 * size) << "colour bitmap and mask";
        EXPECT_EQ(bmp.biBitCount, 4);
        EXPECT_EQ(bmp.biCompression, static_cast<DWORD>(BI_RGB));
        // Bitmap rows are padded to whole 32-bit units. At 16 pixels a colour row takes 8 bytes
        // and a mask row 4, so the image is 40 + 64 + 16 * 12 = 296 bytes.
        const std::size_t colour_row = (size * 4 + 31) / 32 * 4, mask_row = (size + 31) / 32 * 4;
        EXPECT_EQ(image.size(), sizeof bmp + 16 * 4 + size * (colour_row + mask_row));
        EXPECT_EQ(entry.bytes, image.size());

        // Lets Windows itself load the icon at this size. The handle is not a shared one, so it
        // has to be destroyed here.
        HICON icon = static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), L"DEFAULT_ICON", IMAGE_ICON, size, size, 0));
        EXPECT_NE(icon, nullptr) << "LoadImageW";
        if (icon) DestroyIcon(icon);
    }
    // The order of the images within the group does not matter; the exact list still rules out a
    // size that occurs twice.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));
}

} // namespace
