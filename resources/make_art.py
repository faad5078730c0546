#!/usr/bin/env python3
"""Draws Vorlane's artwork: resources/banner.png and resources/vorlane.ico.

    python3 resources/make_art.py           # rewrite both files
    python3 resources/make_art.py --check   # exit 1 if either file differs

The logo is drawn here from a few geometric shapes (a disc with the scroll
wheel and an up and a down chevron cut out of it), anti-aliased by
supersampling. The two lines of text are rendered by ImageMagick's `convert`
as grayscale coverage masks and tinted here. Everything else (palette, PNG
chunks, the ICC profile, the ICO container) is written with the standard
library, so the output depends only on this file, zlib, ImageMagick and the
DejaVu fonts (fonts-dejavu-core): the same machine gives the same bytes on
every run, and --check tells whether the committed files are still current.

The banner is an 8-bit palette PNG whose PLTE has 256 entries and whose tRNS
has 219 entries: all opaque except entry TRANSPARENT_INDEX, which no pixel
uses, so the picture is fully opaque. The icon holds 16-colour (4 bpp) images
of 16, 32 and 48 pixels with a 1-bit AND mask each.
"""

import math
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
BANNER_PATH = os.path.join(HERE, "banner.png")
ICON_PATH = os.path.join(HERE, "vorlane.ico")

# Colours (sRGB).
WHITE = (255, 255, 255)
LOGO_BLUE = (84, 178, 232)
NAME_INK = (27, 43, 64)
ADDRESS_INK = (64, 74, 86)

# Banner geometry.
BANNER_W, BANNER_H = 200, 66
LOGO_BOX = (5, 5, 56)  # left, top, size of the logo's square in the banner
TEXT_LEFT = 71
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
NAME = ("Vorlane", os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf"), 28, 34)  # text, font, px, baseline
ADDRESS = ("www.vorlane.test", os.path.join(FONT_DIR, "DejaVuSans.ttf"), 12, 52)

# Palette layout: 256 entries, of which entry TRANSPARENT_INDEX is the only
# non-opaque one and is never used by a pixel.
PALETTE_SIZE = 256
TRANSPARENT_INDEX = 218
TRNS_LENGTH = TRANSPARENT_INDEX + 1

PIXELS_PER_METRE = 2835  # 72 dpi

ICON_SIZES = (16, 32, 48)

# At 16 pixels the drawn mark's strokes run together, so that size is drawn by
# hand: "." outside (masked), "#" blue, "W" white.
ICON_16 = """
.....######.....
...##########...
..#####WW#####..
.#####W##W#####.
.####W####W####.
################
#######WW#######
#######WW#######
#######WW#######
#######WW#######
################
.####W####W####.
.#####W##W#####.
..#####WW#####..
...##########...
.....######.....
"""


# --- Logo ------------------------------------------------------------------
# Shapes in the unit square (x right, y down), tested per sample point.


def _segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(1.0, max(0.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


CHEVRON_HALF_WIDTH = 0.0425
WHEEL = ((0.5, 0.39), (0.5, 0.61), 0.085)  # ends of the capsule's axis, radius
CHEVRONS = (
    # up chevron above the wheel, down chevron below it: end, tip, end
    ((0.32, 0.27), (0.5, 0.15), (0.68, 0.27)),
    ((0.32, 0.73), (0.5, 0.85), (0.68, 0.73)),
)


def in_disc(x, y):
    return (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.25


def in_cutout(x, y):
    (ax, ay), (bx, by), radius = WHEEL
    if _segment_distance(x, y, ax, ay, bx, by) <= radius:
        return True
    for a, tip, b in CHEVRONS:
        if (
            _segment_distance(x, y, *a, *tip) <= CHEVRON_HALF_WIDTH
            or _segment_distance(x, y, *tip, *b) <= CHEVRON_HALF_WIDTH
        ):
            return True
    return False


def render_logo(size, samples=8):
    """Coverage of the logo on a size x size grid: a list of rows of
    (disc coverage, blue coverage), each in [0, 1]. Blue is the disc minus the
    cut-outs, which show whatever lies behind (white)."""
    n = samples * samples
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            disc = blue = 0
            for sj in range(samples):
                y = (j + (sj + 0.5) / samples) / size
                for si in range(samples):
                    x = (i + (si + 0.5) / samples) / size
                    if in_disc(x, y):
                        disc += 1
                        if not in_cutout(x, y):
                            blue += 1
            row.append((disc / n, blue / n))
        rows.append(row)
    return rows


# --- Text ------------------------------------------------------------------


def render_text_mask(text, font, pixels, baseline):
    """8-bit coverage of `text` drawn left-aligned at TEXT_LEFT on the banner,
    rendered by ImageMagick as a PGM."""
    pgm = subprocess.run(
        [
            "convert", "-size", f"{BANNER_W}x{BANNER_H}", "xc:black",
            "-font", font, "-pointsize", str(pixels), "-density", "72",
            "-fill", "white", "-annotate", f"+{TEXT_LEFT}+{baseline}", text,
            "-colorspace", "gray", "-depth", "8", "pgm:-",
        ],
        check=True, capture_output=True,
    ).stdout
    # P5 header: magic, width, height, maxval, each followed by whitespace.
    fields, pos = [], 0
    while len(fields) < 4:
        while pgm[pos : pos + 1].isspace():
            pos += 1
        end = pos
        while not pgm[end : end + 1].isspace():
            end += 1
        fields.append(pgm[pos:end])
        pos = end
    pos += 1
    if fields != [b"P5", str(BANNER_W).encode(), str(BANNER_H).encode(), b"255"]:
        raise SystemExit(f"convert returned an unexpected PGM header {fields}")
    data = pgm[pos : pos + BANNER_W * BANNER_H]
    return [list(data[y * BANNER_W : (y + 1) * BANNER_W]) for y in range(BANNER_H)]


# --- Banner ----------------------------------------------------------------


def mix(base, ink, amount):
    return tuple(b + (k - b) * amount for b, k in zip(base, ink))


def banner_palette():
    """White, then a ramp from white to each ink; entry TRANSPARENT_INDEX is
    inserted in its place and kept out of the colour search."""
    inks = (LOGO_BLUE, NAME_INK, ADDRESS_INK)
    usable = PALETTE_SIZE - 1
    ramp_lengths = [(usable - 1) // len(inks)] * len(inks)
    for k in range((usable - 1) % len(inks)):
        ramp_lengths[k] += 1
    colours = [WHITE]
    for ink, steps in zip(inks, ramp_lengths):
        colours += [
            tuple(round(c) for c in mix(WHITE, ink, s / steps)) for s in range(1, steps + 1)
        ]
    assert len(colours) == usable
    return colours[:TRANSPARENT_INDEX] + [WHITE] + colours[TRANSPARENT_INDEX:]


def compose_banner():
    """The banner as rows of float RGB."""
    image = [[WHITE] * BANNER_W for _ in range(BANNER_H)]
    left, top, size = LOGO_BOX
    for j, row in enumerate(render_logo(size)):
        for i, (_, blue) in enumerate(row):
            image[top + j][left + i] = mix(WHITE, LOGO_BLUE, blue)
    for (text, font, pixels, baseline), ink in ((NAME, NAME_INK), (ADDRESS, ADDRESS_INK)):
        mask = render_text_mask(text, font, pixels, baseline)
        for y in range(BANNER_H):
            for x in range(BANNER_W):
                if mask[y][x]:
                    image[y][x] = mix(image[y][x], ink, mask[y][x] / 255)
    return image


def quantise(image, palette, excluded):
    candidates = [(i, c) for i, c in enumerate(palette) if i not in excluded]
    cache = {}
    rows = []
    for row in image:
        out = bytearray()
        for colour in row:
            key = tuple(round(c) for c in colour)
            if key not in cache:
                cache[key] = min(
                    candidates,
                    key=lambda ic: sum((a - b) ** 2 for a, b in zip(ic[1], key)),
                )[0]
            out.append(cache[key])
        rows.append(bytes(out))
    return rows


# --- ICC profile -----------------------------------------------------------
# A small ICC v2 display profile for sRGB: D50 white point, the sRGB primaries
# adapted to D50 with the Bradford transform, and the sRGB tone curve sampled
# at 1024 points (v2 has no parametric curves).

SRGB_PRIMARIES = ((0.64, 0.33), (0.30, 0.60), (0.15, 0.06))
D65 = (0.3127, 0.3290)
D50_XYZ = (0.9642, 1.0, 0.8249)  # the ICC PCS illuminant


def _xyz_from_xy(x, y):
    return (x / y, 1.0, (1 - x - y) / y)


def _solve3(m, v):
    """Solves m * r = v for a 3x3 m by Cramer's rule."""

    def det(a):
        return (
            a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1])
            - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0])
            + a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0])
        )

    d = det(m)
    result = []
    for col in range(3):
        mc = [[v[r] if c == col else m[r][c] for c in range(3)] for r in range(3)]
        result.append(det(mc) / d)
    return result


def _matmul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3)] for r in range(3)]


def _matvec(a, v):
    return [sum(a[r][k] * v[k] for k in range(3)) for r in range(3)]


def srgb_colorants_d50():
    """The XYZ of full red, green and blue, Bradford-adapted from D65 to D50."""
    prim = [_xyz_from_xy(*p) for p in SRGB_PRIMARIES]
    m = [[prim[c][r] for c in range(3)] for r in range(3)]  # columns are primaries
    white = _xyz_from_xy(*D65)
    scale = _solve3(m, white)
    rgb_to_xyz = [[m[r][c] * scale[c] for c in range(3)] for r in range(3)]
    bradford = [
        [0.8951, 0.2664, -0.1614],
        [-0.7502, 1.7135, 0.0367],
        [0.0389, -0.0685, 1.0296],
    ]
    columns = [_solve3(bradford, [1.0 if r == c else 0.0 for r in range(3)]) for c in range(3)]
    bradford_inv = [[columns[c][r] for c in range(3)] for r in range(3)]
    src = _matvec(bradford, white)
    dst = _matvec(bradford, D50_XYZ)
    gain = [[dst[r] / src[r] if r == c else 0.0 for c in range(3)] for r in range(3)]
    adapt = _matmul(bradford_inv, _matmul(gain, bradford))
    d50 = _matmul(adapt, rgb_to_xyz)
    return [[d50[r][c] for r in range(3)] for c in range(3)]  # XYZ per primary


def _s15f16(v):
    return struct.pack(">i", round(v * 65536))


def _xyz_tag(xyz):
    return b"XYZ " + bytes(4) + b"".join(_s15f16(v) for v in xyz)


def _srgb_decode(v):
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def icc_profile():
    points = 1024
    curve = b"curv" + bytes(4) + struct.pack(">I", points)
    curve += b"".join(
        struct.pack(">H", round(_srgb_decode(i / (points - 1)) * 65535)) for i in range(points)
    )
    description = b"Vorlane sRGB"
    desc = (
        b"desc" + bytes(4) + struct.pack(">I", len(description) + 1) + description + b"\0"
        # no Unicode or ScriptCode description: counts 0, 67-byte ScriptCode field
        + bytes(4 + 4 + 2 + 1 + 67)
    )
    cprt = b"text" + bytes(4) + b"No copyright, use freely\0"
    red, green, blue = srgb_colorants_d50()
    tags = [
        (b"desc", desc),
        (b"cprt", cprt),
        (b"wtpt", _xyz_tag(D50_XYZ)),
        (b"rXYZ", _xyz_tag(red)),
        (b"gXYZ", _xyz_tag(green)),
        (b"bXYZ", _xyz_tag(blue)),
        (b"rTRC", curve),
        (b"gTRC", curve),  # the three curves share one tag body
        (b"bTRC", curve),
    ]
    table_end = 128 + 4 + 12 * len(tags)
    bodies, entries, offsets = b"", b"", {}
    for sig, body in tags:
        if body not in offsets:
            offsets[body] = table_end + len(bodies)
            bodies += body + bytes(-len(body) % 4)  # tags start on 4-byte boundaries
        entries += sig + struct.pack(">II", offsets[body], len(body))
    size = table_end + len(bodies)
    header = (
        struct.pack(">I", size)
        + bytes(4)  # preferred CMM
        + struct.pack(">I", 0x02100000)  # version 2.1
        + b"mntr" + b"RGB " + b"XYZ "
        + struct.pack(">6H", 2024, 1, 1, 0, 0, 0)  # fixed date: reproducible output
        + b"acsp"
        + bytes(4 + 4 + 4 + 4 + 8)  # platform, flags, manufacturer, model, attributes
        + struct.pack(">I", 0)  # perceptual intent
        + b"".join(_s15f16(v) for v in D50_XYZ)
        + bytes(4 + 16 + 28)  # creator, profile ID (v4 only), reserved
    )
    assert len(header) == 128
    return header + struct.pack(">I", len(tags)) + entries + bodies


# --- PNG -------------------------------------------------------------------


def png_chunk(kind, data):
    return (
        struct.pack(">I", len(data))
        + kind
        + data
        + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    )


def encode_png(rows, palette):
    width, height = len(rows[0]), len(rows)
    trns = bytes(0 if i == TRANSPARENT_INDEX else 255 for i in range(TRNS_LENGTH))
    chrm = struct.pack(
        ">8I", *(round(v * 100000) for xy in (D65,) + SRGB_PRIMARIES for v in xy)
    )
    # Filter type 0 (none) on every row: prediction does not help palette
    # indices, and here it makes the stream about a third larger.
    idat = zlib.compress(b"".join(b"\0" + row for row in rows), 9)
    return b"".join(
        [
            b"\x89PNG\r\n\x1a\n",
            png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)),
            png_chunk(b"cHRM", chrm),
            png_chunk(b"iCCP", b"ICC profile\0\0" + zlib.compress(icc_profile(), 9)),
            png_chunk(b"pHYs", struct.pack(">IIB", PIXELS_PER_METRE, PIXELS_PER_METRE, 1)),
            png_chunk(b"PLTE", b"".join(bytes(c) for c in palette)),
            png_chunk(b"tRNS", trns),
            png_chunk(b"IDAT", idat),
            png_chunk(b"IEND", b""),
        ]
    )


def make_banner():
    palette = banner_palette()
    rows = quantise(compose_banner(), palette, {TRANSPARENT_INDEX})
    if any(TRANSPARENT_INDEX in row for row in rows):
        raise SystemExit("a pixel uses the transparent palette entry")
    return encode_png(rows, palette)


# --- Icon ------------------------------------------------------------------

# 16 colours: black for the masked-out pixels (black XOR leaves the screen as
# it is), then 15 steps from the logo's blue to white for the cut-outs' edges.
ICON_PALETTE = [(0, 0, 0)] + [
    tuple(round(c) for c in mix(LOGO_BLUE, WHITE, k / 14)) for k in range(15)
]


def icon_image(size):
    """One BMP-in-ICO image: BITMAPINFOHEADER, palette, 4-bpp XOR bitmap and
    1-bpp AND mask, both bottom-up with rows padded to 4 bytes."""
    if size == 16:
        share = {".": (0.0, 0.0), "#": (1.0, 1.0), "W": (1.0, 0.0)}
        logo = [[share[ch] for ch in line] for line in ICON_16.split()]
    else:
        logo = render_logo(size)
    xor_stride = (size * 4 + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor_rows, and_rows = [], []
    for row in logo:
        indices, mask_bits = [], []
        for disc, blue in row:
            if disc < 0.5:
                indices.append(0)
                mask_bits.append(1)
            else:
                # Inside the outline the pixel is opaque; its colour is the
                # share of white (cut-out) in the covered part.
                white = max(0.0, min(1.0, 1 - blue / disc))
                indices.append(1 + round(white * 14))
                mask_bits.append(0)
        xor = bytearray(xor_stride)
        for x, index in enumerate(indices):
            xor[x // 2] |= index << (0 if x % 2 else 4)
        mask = bytearray(and_stride)
        for x, bit in enumerate(mask_bits):
            mask[x // 8] |= bit << (7 - x % 8)
        xor_rows.append(bytes(xor))
        and_rows.append(bytes(mask))
    bitmap = b"".join(reversed(xor_rows)) + b"".join(reversed(and_rows))
    header = struct.pack(
        "<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0, len(bitmap), 0, 0, 16, 0
    )
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in ICON_PALETTE)
    return header + palette + bitmap


def make_icon():
    images = [icon_image(size) for size in ICON_SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(ICON_SIZES, images):
        # width, height, colour count, reserved, planes, bits per pixel, bytes, offset
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def main():
    outputs = {BANNER_PATH: make_banner(), ICON_PATH: make_icon()}
    if sys.argv[1:] == ["--check"]:
        stale = []
        for path, data in outputs.items():
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(path)
            except FileNotFoundError:
                stale.append(path)
        for path in stale:
            print(f"{path} differs from what make_art.py draws", file=sys.stderr)
        return 1 if stale else 0
    for path, data in outputs.items():
        with open(path, "wb") as f:
            f.write(data)
        print(f"{os.path.relpath(path)}: {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
