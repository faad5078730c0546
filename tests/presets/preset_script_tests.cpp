// The embedded registry scripts: byte for byte the reviewed golden files, and,
// read back from their bytes alone, the text layout the registry editor expects
// and the records of the game's opt value.

#include <windows.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "presets/preset.h"
#include "tests/support/golden_scripts.h"

namespace vorlane {
namespace {

using Bytes = std::vector<std::uint8_t>;
using vorlane::testing::golden_script;

// The blank goes in front of each byte but the first, decided by whether the string is still
// empty, so {0x0b, 0xc8} gives "0b c8" and an empty span gives "".
std::string hex(std::span<const std::uint8_t> bytes) {
    std::string s;
    // One blank, two digits and the terminating zero fill these four bytes exactly.
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%s%02x", s.empty() ? "" : " ", b);
        s += buf;
    }
    return s;
}

// ---- Decoding, from the bytes only ----

// A script's lines, without their CR LF, and what is wrong with its encoding.
struct ScriptText {
    // A line enters the list only once its CR LF has been read, so an unterminated last line is
    // missing here and appears among the faults instead.
    std::vector<std::string> lines;
    std::vector<std::string> faults;
};

// Faults are collected rather than ending the decoding, so a test can print the whole list at
// once. The first two bytes are skipped as the mark whether or not they are right.
ScriptText decode_text(std::span<const std::uint8_t> b) {
    ScriptText t;
    auto fault = [&](std::size_t at, const std::string& what) {
        t.faults.push_back("byte " + std::to_string(at) + ": " + what);
    };
    if (b.size() < 2 || b[0] != 0xff || b[1] != 0xfe) fault(0, "no FF FE mark");
    if (b.size() % 2 != 0) fault(b.size(), "odd number of bytes");
    std::string line;
    bool after_cr = false;
    // The bound leaves a lone last byte unread and keeps the loop from running at all on input
    // shorter than four bytes.
    for (std::size_t i = 2; i + 1 < b.size(); i += 2) {
        // Units are stored low byte first: 57 00 gives 0x57, the letter W.
        const unsigned c = b[i] | b[i + 1] << 8;
        // A CR is judged only when the next unit is known. If that is no LF, the fault is noted
        // and the unit is then handled like any other, so CR CR LF gives one fault and still ends
        // the line.
        if (after_cr) {
            after_cr = false;
            if (c == '\n') {
                t.lines.push_back(line);
                line.clear();
                continue;
            }
            fault(i, "CR without LF");
        }
        if (c == '\r') {
            after_cr = true;
        } else if (c == '\n') {
            fault(i, "LF without CR");
        } else if (c < 0x20 || c > 0x7e) {
            // The character is left out of the line, so the decoded text is shorter than the
            // script at this place.
            fault(i, "not printable ASCII");
        } else {
            line += static_cast<char>(c);
        }
    }
    if (after_cr || !line.empty()) fault(b.size(), "last line not ended by CR LF");
    return t;
}

// The bytes of a hex: value whose first line is lines[first]; `taken` is the
// number of lines it spans.
Bytes decode_hex_value(const std::vector<std::string>& lines, std::size_t first,
                       std::string_view name, std::size_t& taken,
                       std::vector<std::string>& faults) {
    Bytes out;
    const std::string start = "\"" + std::string(name) + "\"=hex:";
    taken = 0;
    for (std::size_t i = first; i < lines.size(); ++i) {
        std::string_view l = lines[i];
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        // Only the first line carries the value's name; the lines after it are indented by two
        // blanks. Whichever lead applies is cut off before the digits are read.
        const std::string_view lead = i == first ? std::string_view(start) : "  ";
        if (!l.starts_with(lead)) {
            faults.push_back(where + "does not start with \"" + std::string(lead) + "\"");
            return out;
        }
        l.remove_prefix(lead.size());
        // Taking off both the comma and the backslash leaves the same form as on a last line,
        // pairs with commas only between them.
        const bool continued = l.ends_with(",\\");
        if (continued) l.remove_suffix(2);
        // A step of three covers two digits and the comma after them: in "0b,c8" the pairs start
        // at 0 and 3, and 6 ends the loop.
        for (std::size_t at = 0; at < l.size(); at += 3) {
            const auto digit = [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            };
            // The length test has to come first, since it keeps the two digit lookups inside the
            // line.
            if (at + 2 > l.size() || !digit(l[at]) || !digit(l[at + 1]) ||
                (at + 2 < l.size() && l[at + 2] != ',')) {
                faults.push_back(where + "not lowercase hex bytes separated by commas");
                return out;
            }
            out.push_back(
                static_cast<std::uint8_t>(std::stoi(std::string(l.substr(at, 2)), nullptr, 16)));
        }
        // A line is counted only after it has been read in full, so one that caused a fault is not
        // part of the count.
        ++taken;
        if (!continued) return out;
    }
    // Reached when the last line still asked for a continuation, or when the starting index lies
    // past the end of the list.
    faults.push_back("hex value runs past the last line");
    return out;
}

// One step of the record walk. Fields that do not belong to the record's kind keep their zero
// defaults, and the raw bytes are kept for exact comparison and for failure messages.
struct Record {
    Bytes bytes;
    int kind = 0;
    std::uint16_t id = 0;
    std::uint16_t action = 0; // kinds 2 and 5
    int value_type = 0;       // kind 3
    bool flag = false;        // kind 3
    // The 16-bit types are widened without sign: -135 is stored as 79 ff and appears here as
    // 0xff79, or 65401. A float appears as its bit pattern.
    std::uint32_t value = 0;  // kind 3, value types 1-3
    std::string text;         // kind 3, value type 4
};

struct OptValue {
    std::string magic;
    // Length and count are what the header claims. The walk does not use them, so the tests can
    // hold them against what it really found.
    std::uint32_t length = 0;
    std::uint32_t count = 0;
    std::vector<Record> records;
    std::size_t end = 0; // where the record walk stopped
    std::vector<std::string> faults;
};

// Records follow each other without separators, and each one's size follows from its type byte, so
// a single wrong size would misread all that comes after. The walk therefore stops at the first
// record it cannot size or that does not fit.
OptValue decode_opt(std::span<const std::uint8_t> v) {
    OptValue o;
    // Neither reader checks bounds; each use below comes after a size test that covers the bytes
    // it reads.
    auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(v[at] | v[at + 1] << 8); };
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16);
    };
    // An opt value that was not found arrives here as an empty span and leaves with this one fault
    // and no records.
    if (v.size() < 16) {
        o.faults.push_back("shorter than its header");
        return o;
    }
    o.magic.assign(v.begin(), v.begin() + 8);
    o.length = u32(8);
    o.count = u32(12);
    std::size_t at = 16;
    while (at < v.size()) {
        // One or two leftover bytes cannot hold a type byte and an id. No fault is noted for that;
        // it shows in the end position, which stays short of the value's size.
        if (at + 3 > v.size()) break;
        Record r;
        const std::uint8_t type = v[at];
        r.kind = type & 7;
        r.id = u16(at + 1);
        std::size_t size = 0;
        if (r.kind == 1) {
            size = 3;
        } else if (r.kind == 2 || r.kind == 5) {
            size = 5;
        } else if (r.kind == 3) {
            // Bits 0 to 2 hold the kind, bits 3 to 6 the value type and bit 7 the flag: 0x8b is
            // kind 3, type 1, flagged, while 0x23 is kind 3, type 4, not flagged.
            r.value_type = type >> 3 & 0xf;
            r.flag = (type & 0x80) != 0;
            if (r.value_type == 1 || r.value_type == 2) size = 5;
            if (r.value_type == 3) size = 7;
            // Text is preceded by its own length: 23 34 00 03 00 61 6c 6c takes 5 + 3 = 8 bytes.
            // If the length field is cut off, the size stays 0 and the record is reported below.
            if (r.value_type == 4 && at + 5 <= v.size()) size = 5 + u16(at + 3);
        }
        // A size of 0 would leave the position where it is and loop forever, so it has to end the
        // walk.
        if (size == 0) {
            o.faults.push_back("unknown type byte " + hex(v.subspan(at, 1)) + " at byte " +
                               std::to_string(at));
            break;
        }
        if (at + size > v.size()) break;
        r.bytes.assign(v.begin() + at, v.begin() + at + size);
        if (r.kind == 2 || r.kind == 5) r.action = u16(at + 3);
        // The value type stays 0 for the other kinds, so these three tests need no look at the
        // kind.
        if (r.value_type == 1 || r.value_type == 2) r.value = u16(at + 3);
        if (r.value_type == 3) r.value = u32(at + 3);
        if (r.value_type == 4) r.text.assign(v.begin() + at + 5, v.begin() + at + size);
        o.records.push_back(r);
        at += size;
    }
    o.end = at;
    return o;
}

// A script decoded down to its opt records.
struct DecodedScript {
    // Its fault list also receives the faults of the hex value, so one check covers the encoding
    // and the layout.
    ScriptText text;
    std::size_t opt_line_count = 0;
    Bytes opt_bytes;
    OptValue opt;
};

// The opt value must follow the head directly, so callers pass the number of head lines as its
// index. A script too short for that skips the hex step and ends with an empty opt value.
DecodedScript decode(std::span<const std::uint8_t> script, std::size_t opt_first_line) {
    DecodedScript d;
    d.text = decode_text(script);
    if (d.text.lines.size() > opt_first_line)
        d.opt_bytes =
            decode_hex_value(d.text.lines, opt_first_line, "opt", d.opt_line_count, d.text.faults);
    d.opt = decode_opt(d.opt_bytes);
    return d;
}

// The result points into the records of the value passed in, so that value must stay alive and
// unchanged while the pointers are used; the tests keep it in a local variable. File order is
// kept, and the order checks rely on it.
std::vector<const Record*> of_kind(const OptValue& o, std::initializer_list<int> kinds) {
    std::vector<const Record*> out;
    for (const Record& r : o.records)
        if (std::find(kinds.begin(), kinds.end(), r.kind) != kinds.end()) out.push_back(&r);
    return out;
}

// ---- What each script must hold ----

struct ScriptCase {
    const char* name;
    const Preset& (*preset)();
    std::size_t size;
    std::size_t line_count;
    // Every line before the opt value; '#' stands for any decimal digit.
    std::vector<std::string> head;
    std::size_t last_opt_line_length;
    // Counts the whole value, its 16-byte header included.
    std::uint32_t opt_length;
    std::uint32_t record_count;
    // These counts and those by value type must add up to the value's length. For HighSpec: 16 for
    // the header, 3 for kind 1, 58 * 5 for the bindings, 143 * 5 for the 16-bit options, 32 * 7
    // for the floats and 8 for the text make 1256.
    std::map<int, int> records_by_kind;
    std::map<int, int> options_by_value_type;
    std::set<std::uint16_t> flagged_options;
    // A sample, not the full list. Each entry is a complete record with its type byte and may
    // stand anywhere in the value.
    std::vector<Bytes> listed_records;
};

// The number of lines here is also the index at which opt starts: 46 of head, 51 of opt and the
// empty last line make the 98 of the case below.
const std::vector<std::string> kHighSpecHead = {
    "Windows Registry Editor Version 5.00",
    "",
    R"([HKEY_CURRENT_USER\Software\NEXON\CSO2\Settings])",
    R"("AutoConfigVersion"=dword:00000001)",
    R"("ScreenWidth"=dword:00000780)",
    R"("ScreenHeight"=dword:00000438)",
    R"("ScreenWindowed"=dword:00000001)",
    R"("ScreenMSAA"=dword:00000008)",
    R"("ScreenMSAAQuality"=dword:00000002)",
    R"("MotionBlur"=dword:00000001)",
    R"("ShadowDepthTexture"=dword:00000001)",
    R"("ScreenMonitorGamma"="2.200000")",
    R"("mat_forceaniso"=dword:00000010)",
    R"("mat_picmip"=dword:ffffffff)",
    R"("mat_trilinear"=dword:00000000)",
    R"("mat_vsync"=dword:00000000)",
    R"("mat_forcehardwaresync"=dword:00000001)",
    R"("mat_parallaxmap"=dword:00000000)",
    R"("mat_reducefillrate"=dword:00000000)",
    R"("r_shadowrendertotexture"=dword:00000000)",
    R"("r_rootlod"=dword:00000000)",
    R"("r_waterforceexpensive"=dword:00000001)",
    R"("r_waterforcereflectentities"=dword:00000001)",
    R"("mat_antialias"=dword:00000008)",
    R"("mat_aaquality"=dword:00000002)",
    R"("mat_specular"=dword:00000001)",
    R"("mat_bumpmap"=dword:00000001)",
    R"("mat_hdr_level"=dword:00000002)",
    R"("mat_colorcorrection"=dword:00000001)",
    R"("mat_cso2ao"=dword:00000001)",
    R"("mat_cso2vignetting"=dword:00000001)",
    R"("mat_cso2usepresetvideo"=dword:00000000)",
    R"("mat_cso2presetlevel"=dword:00000006)",
    R"("mat_cso2effectdetail"=dword:00000002)",
    R"("mat_cso2shadowlevel"=dword:00000002)",
    R"("VendorID"=dword:000010de)",
    R"("DeviceID"=dword:00001187)",
    R"("DXLevel_V1"=dword:0000005f)",
    R"("volume"="0.590000")",
    R"("Snd_MusicVolume"="0.000000")",
    R"("voice_scale"="0.680000")",
    R"("Snd_Surround_Speakers"="7")",
    R"("Snd_PitchQuality"="1")",
    R"("dsp_slow_cpu"="0")",
    R"("dsp_enhance_stereo"="0")",
    R"("snd_lobbymusic"="0")",
};

// Empty strings are lines of the script and count towards the index of opt: 14 + 51 + 1 = 66.
const std::vector<std::string> kDefaultHead = {
    "Windows Registry Editor Version 5.00",
    "",
    R"([HKEY_CURRENT_USER\Software\NEXON])",
    "",
    R"([HKEY_CURRENT_USER\Software\NEXON\CSO2])",
    "",
    R"([HKEY_CURRENT_USER\Software\NEXON\CSO2\CSO2Launcher])",
    "",
    R"([HKEY_CURRENT_USER\Software\NEXON\CSO2\CSO2Launcher\Server])",
    R"("s1"=dword:00000001)",
    "",
    R"([HKEY_CURRENT_USER\Software\NEXON\CSO2\CSO2Launcher\Temp])",
    R"("s1"="###########")",
    "",
};

// Records that are the same in both presets.
const std::vector<Bytes> kCommonRecords = {
    {0x1b, 0x47, 0x00, 0x00, 0x00, 0x80, 0x3f},       // option 71, float 1.0
    {0x0b, 0x08, 0x00, 0x79, 0xff},                   // option 8, -135
    {0x13, 0x03, 0x00, 0x2c, 0x01},                   // option 3, 300
    {0x23, 0x34, 0x00, 0x03, 0x00, 0x61, 0x6c, 0x6c}, // option 52, "all"
};

std::vector<Bytes> with_common(std::vector<Bytes> records) {
    records.insert(records.end(), kCommonRecords.begin(), kCommonRecords.end());
    return records;
}

// The heads and the common records are copied in while the program starts, in the order of
// definition within the file. They must stay above this table, or it would copy vectors that are
// still empty.
const ScriptCase kCases[] = {
    {"HighSpec",
     high_spec_preset,
     11006,
     98,
     kHighSpecHead,
     25,
     1256,
     235,
     {{1, 1}, {2, 52}, {5, 6}, {3, 176}},
     {{1, 134}, {2, 9}, {3, 32}, {4, 1}},
     {200},
     with_common({
         {0x11, 0x00, 0x00},                         // kind 1
         {0x72, 0x02, 0x00, 0x07, 0x00},             // button 2, action 7
         {0x72, 0x70, 0x00, 0x28, 0x00},             // wheel up, crouch
         {0x6a, 0x71, 0x00, 0x03, 0x00},             // wheel down, jump
         {0x65, 0x41, 0x00, 0x03, 0x00},             // button 65, jump, kind 5
         {0x75, 0x53, 0x00, 0x28, 0x00},             // button 83, crouch, kind 5
         {0x72, 0x5f, 0x00, 0x2c, 0x00},             // button 95, action 44
         {0x8b, 0xc8, 0x00, 0x01, 0x00},             // option 200, flagged
         {0x1b, 0x6a, 0x00, 0x5c, 0x8f, 0x82, 0x3f}, // option 106, float 1.02
     })},
    {"Default",
     default_preset,
     8796,
     66,
     kDefaultHead,
     49,
     1264,
     237,
     {{1, 1}, {2, 54}, {5, 6}, {3, 176}},
     {{1, 135}, {2, 9}, {3, 31}, {4, 1}},
     {47, 46, 48, 75, 21, 23, 63, 19, 16, 12, 18, 17, 13, 14, 186},
     with_common({
         {0xa1, 0x00, 0x00},             // kind 1
         {0x42, 0x02, 0x00, 0x07, 0x00}, // button 2, action 7
         {0x0a, 0x70, 0x00, 0x03, 0x00}, // wheel up, jump
         {0x4a, 0x71, 0x00, 0x28, 0x00}, // wheel down, crouch
         {0x5d, 0x41, 0x00, 0x03, 0x00}, // button 65, jump, kind 5
         {0x45, 0x53, 0x00, 0x28, 0x00}, // button 83, crouch, kind 5
         {0x02, 0x60, 0x00, 0x2c, 0x00}, // button 96, action 44
         {0x02, 0x26, 0x00, 0x2e, 0x00}, // button 38, action 46
         {0x22, 0x27, 0x00, 0x2d, 0x00}, // button 39, action 45
         {0x0b, 0xc8, 0x00, 0x01, 0x00}, // option 200, flag clear
         {0x0b, 0x6a, 0x00, 0x01, 0x00}, // option 106, 1
     })},
};

// GoogleTest finds this by argument type and prints the case's name in place of a dump of its
// bytes.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

// Equal lengths are required first, so each '#' takes exactly one digit and the index is valid in
// both strings.
bool matches(const std::string& line, const std::string& pattern) {
    if (line.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool ok =
            pattern[i] == '#' ? line[i] >= '0' && line[i] <= '9' : line[i] == pattern[i];
        if (!ok) return false;
    }
    return true;
}

// Each TEST_P body below runs once for each entry of kCases. Decoding starts afresh with every
// call, so the tests share no decoded state.
class PresetScript : public ::testing::TestWithParam<ScriptCase> {
  protected:
    std::span<const std::uint8_t> bytes() const { return GetParam().preset().script; }
    DecodedScript decoded() const { return decode(bytes(), GetParam().head.size()); }
};

// Where a script parts from its golden file: the first line that differs
// and, within opt, the first record.
std::string first_difference(std::span<const std::uint8_t> actual,
                             std::span<const std::uint8_t> golden, std::size_t opt_first_line) {
    // The sizes come first because they may be all there is to tell: if the scripts differ only in
    // bytes that reach no line or record, such as the mark, neither loop below finds anything.
    std::string out =
        std::to_string(actual.size()) + " bytes, the golden file " + std::to_string(golden.size());
    const DecodedScript a = decode(actual, opt_first_line);
    const DecodedScript g = decode(golden, opt_first_line);
    const auto& al = a.text.lines;
    const auto& gl = g.text.lines;
    // Runs to the end of the longer list, so a line that only one side has is shown against
    // "(none)".
    for (std::size_t i = 0; i < std::max(al.size(), gl.size()); ++i) {
        const std::string x = i < al.size() ? al[i] : "(none)";
        const std::string y = i < gl.size() ? gl[i] : "(none)";
        if (x == y) continue;
        out += "; line " + std::to_string(i + 1) + " is \"" + x + "\", golden \"" + y + "\"";
        break;
    }
    const auto& ar = a.opt.records;
    const auto& gr = g.opt.records;
    for (std::size_t i = 0; i < std::max(ar.size(), gr.size()); ++i) {
        const std::string x = i < ar.size() ? hex(ar[i].bytes) : "(none)";
        const std::string y = i < gr.size() ? hex(gr[i].bytes) : "(none)";
        if (x == y) continue;
        out += "; opt record " + std::to_string(i + 1) + " is " + x + ", golden " + y;
        break;
    }
    return out;
}

TEST_P(PresetScript, IsTheReviewedGoldenFileByteForByte) {
    const ScriptCase& c = GetParam();
    const Bytes golden = golden_script(c.preset());
    // A golden file of the wrong size ends the test here, so the script is not blamed for it in
    // the comparison below.
    ASSERT_EQ(golden.size(), c.size) << "the golden file is missing or damaged";
    EXPECT_TRUE(std::ranges::equal(bytes(), golden))
        << first_difference(bytes(), golden, c.head.size());
}

TEST_P(PresetScript, IsUtf16TextInCrLfLinesWithTheFixedHead) {
    const ScriptCase& c = GetParam();
    const auto b = bytes();
    // Must hold before the next two lines, which take bytes from both ends of the span.
    ASSERT_EQ(b.size(), c.size);
    EXPECT_EQ(hex(b.first(4)), "ff fe 57 00");
    EXPECT_EQ(hex(b.last(8)), "0d 00 0a 00 0d 00 0a 00");

    const ScriptText t = decode_text(b);
    EXPECT_EQ(t.faults, std::vector<std::string>{});
    // Has to be fatal, since the loop over the head indexes the decoded lines without a check of
    // its own.
    ASSERT_EQ(t.lines.size(), c.line_count);
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        EXPECT_LE(t.lines[i].size(), 80u) << "line " << i + 1;
        EXPECT_FALSE(t.lines[i].ends_with(' ')) << "line " << i + 1;
    }
    for (std::size_t i = 0; i < c.head.size(); ++i)
        EXPECT_TRUE(matches(t.lines[i], c.head[i]))
            << "line " << i + 1 << " is " << t.lines[i] << ", expected " << c.head[i];
    EXPECT_EQ(t.lines.back(), "");
}

TEST_P(PresetScript, OptFollowsTheEditorsHexLayout) {
    const ScriptCase& c = GetParam();
    const DecodedScript d = decoded();
    EXPECT_EQ(d.text.faults, std::vector<std::string>{});
    EXPECT_EQ(d.opt_bytes.size(), c.opt_length);
    // The value's 51 lines fill the script up to its final empty line.
    ASSERT_EQ(d.opt_line_count, 51u);
    ASSERT_EQ(c.head.size() + d.opt_line_count + 1, d.text.lines.size());
    for (std::size_t i = 0; i < d.opt_line_count; ++i) {
        // The first line is ten characters of name and "=hex:", 23 bytes of three characters each
        // and the backslash, 80 in all. A middle line is two blanks, 25 bytes and the backslash,
        // 78.
        const std::size_t expected = i == 0                     ? 80
                                     : i + 1 < d.opt_line_count ? 78
                                                                : c.last_opt_line_length;
        EXPECT_EQ(d.text.lines[c.head.size() + i].size(), expected) << "opt line " << i + 1;
    }
}

TEST_P(PresetScript, OptRecordsWalkExactlyToTheLastByte) {
    const ScriptCase& c = GetParam();
    const OptValue o = decoded().opt;
    EXPECT_EQ(o.faults, std::vector<std::string>{});
    // The explicit length keeps the zero byte, which is the eighth character; without it the
    // string would end before that byte.
    EXPECT_EQ(o.magic, std::string("_BIN001\0", 8));
    EXPECT_EQ(o.length, c.opt_length);
    EXPECT_EQ(o.count, c.record_count);
    EXPECT_EQ(o.records.size(), o.count);
    // The walk must end where the header says the value ends; stopping early at a cut-off record
    // leaves no fault and is caught only by the figures here.
    EXPECT_EQ(o.end, c.opt_length);

    std::map<int, int> by_kind, by_value_type;
    for (const Record& r : o.records) {
        ++by_kind[r.kind];
        if (r.kind == 3) ++by_value_type[r.value_type];
    }
    EXPECT_EQ(by_kind, c.records_by_kind);
    EXPECT_EQ(by_value_type, c.options_by_value_type);

    // Kind 1 first, then the bindings by ascending button code, then the options.
    ASSERT_FALSE(o.records.empty());
    EXPECT_EQ(o.records[0].kind, 1);
    EXPECT_EQ(o.records[0].id, 0);
    const auto bindings = of_kind(o, {2, 5});
    const auto options = of_kind(o, {3});
    // Together with the two address checks below, this total shows that the three groups do not
    // mix: record 0, then nothing but bindings, then nothing but options.
    ASSERT_EQ(1 + bindings.size() + options.size(), o.records.size());
    EXPECT_EQ(bindings.front(), &o.records[1]);
    EXPECT_EQ(options.front(), &o.records[1 + bindings.size()]);
    // Strictly ascending also means that no button is bound twice.
    for (std::size_t i = 1; i < bindings.size(); ++i)
        EXPECT_LT(bindings[i - 1]->id, bindings[i]->id) << "binding " << i;
    EXPECT_EQ(bindings.front()->id, 1);
    EXPECT_EQ(bindings.back()->id, 113);
    const auto [low, high] = std::minmax_element(
        bindings.begin(), bindings.end(), [](auto* a, auto* b) { return a->action < b->action; });
    EXPECT_EQ((*low)->action, 0);
    EXPECT_EQ((*high)->action, 64);

    std::set<std::uint16_t> numbers, flagged;
    std::vector<std::uint16_t> first_ten;
    for (const Record* r : options) {
        numbers.insert(r->id);
        if (r->flag) flagged.insert(r->id);
        if (first_ten.size() < 10) first_ten.push_back(r->id);
        if (r->value_type == 4) {
            EXPECT_EQ(r->id, 52);
            EXPECT_EQ(r->text, "all");
        }
    }
    // The value holds 176 option records, so 176 different numbers mean that none is repeated.
    EXPECT_EQ(numbers.size(), 176u);
    EXPECT_GE(*numbers.begin(), 1);
    EXPECT_LE(*numbers.rbegin(), 201);
    // Options do not stand in numeric order, so the start of their sequence is pinned as it is.
    EXPECT_EQ(first_ten, (std::vector<std::uint16_t>{200, 27, 26, 69, 71, 45, 79, 187, 49, 47}));
    EXPECT_EQ(flagged, c.flagged_options);
}

TEST_P(PresetScript, OnlyTheSixKind5ActionsHaveTwoButtons) {
    const OptValue o = decoded().opt;
    std::map<std::uint16_t, std::uint16_t> kind5;
    std::map<std::uint16_t, std::vector<int>> kinds_by_action;
    for (const Record* r : of_kind(o, {2, 5})) {
        // Keyed by button, while the second map gathers, for each action, the kinds of the records
        // bound to it.
        if (r->kind == 5) kind5[r->id] = r->action;
        kinds_by_action[r->action].push_back(r->kind);
    }
    EXPECT_EQ(kind5, (std::map<std::uint16_t, std::uint16_t>{
                         {65, 3}, {83, 40}, {88, 36}, {89, 32}, {90, 16}, {91, 19}}));
    for (auto& [action, kinds] : kinds_by_action) {
        // Kinds were gathered in button order, so sorting makes the comparison independent of
        // which button comes first.
        std::sort(kinds.begin(), kinds.end());
        // Action 3 has button 65 with kind 5 and a wheel button with kind 2, so it expects {2, 5}.
        // Action 7 is not among the six and expects a single kind 2; a second button would fail
        // it.
        const bool twice = kind5.end() != std::find_if(kind5.begin(), kind5.end(),
                                                       [&](auto& b) { return b.second == action; });
        const std::vector<int> expected = twice ? std::vector<int>{2, 5} : std::vector<int>{2};
        EXPECT_EQ(kinds, expected) << "action " << action;
    }
}

TEST_P(PresetScript, HoldsTheListedRecords) {
    const OptValue o = decoded().opt;
    // Comparing whole records also pins the upper bits of the type byte, which the walk does not
    // decode for kinds 1, 2 and 5: 0x72 and 0x6a are both kind 2.
    for (const Bytes& listed : GetParam().listed_records) {
        const bool found = std::any_of(o.records.begin(), o.records.end(),
                                       [&](const Record& r) { return r.bytes == listed; });
        EXPECT_TRUE(found) << "no record " << hex(listed);
    }
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Presets, PresetScript, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The two presets against each other ----

struct OptionValue {
    int value_type;
    std::uint32_t value;
    bool operator==(const OptionValue&) const = default;
};

// Goes through the unsigned 16-bit type to match the decoder, which widens without sign.
OptionValue i16(std::int16_t v) { return {1, static_cast<std::uint16_t>(v)}; }
// Floats are compared by their bits, so 1.0 has to be exactly 0x3f800000, stored as 00 00 80 3f.
OptionValue f32(float v) { return {3, std::bit_cast<std::uint32_t>(v)}; }

void PrintTo(const OptionValue& v, std::ostream* os) {
    *os << "type " << v.value_type << " value " << std::hex << v.value << std::dec;
}

TEST(PresetScripts, DifferOnlyInWheelF4F5NumberPadAndThirteenOptions) {
    const OptValue hs = decode(high_spec_preset().script, kHighSpecHead.size()).opt;
    const OptValue df = decode(default_preset().script, kDefaultHead.size()).opt;

    std::map<std::uint16_t, std::uint16_t> hs_bound, df_bound;
    // The maps sort by button, so the order in the file is kept apart in these lists for the
    // neighbour check further down.
    std::vector<std::uint16_t> hs_buttons, df_buttons;
    for (const Record* r : of_kind(hs, {2, 5}))
        hs_bound[r->id] = r->action, hs_buttons.push_back(r->id);
    for (const Record* r : of_kind(df, {2, 5}))
        df_bound[r->id] = r->action, df_buttons.push_back(r->id);

    std::map<std::uint16_t, std::pair<int, int>> changed;
    std::set<std::uint16_t> only_hs, only_df;
    for (auto [button, action] : hs_bound) {
        // The lookup must come before the use of [], which would insert a missing button and make
        // it look bound in Default.
        if (!df_bound.contains(button))
            only_hs.insert(button);
        else if (df_bound[button] != action)
            changed[button] = {action, df_bound[button]};
    }
    for (auto [button, action] : df_bound)
        if (!hs_bound.contains(button)) only_df.insert(button);
    // The wheel is the only binding held by both with the actions exchanged.
    EXPECT_EQ(changed,
              (std::map<std::uint16_t, std::pair<int, int>>{{112, {40, 3}}, {113, {3, 40}}}));
    EXPECT_EQ(only_hs, std::set<std::uint16_t>{95});
    EXPECT_EQ(only_df, (std::set<std::uint16_t>{38, 39, 96}));
    // Action 44 is bound in both presets, on button 95 in one and on 96 in the other.
    EXPECT_EQ(hs_bound[95], 44);
    EXPECT_EQ(df_bound[96], 44);
    // The number-pad bindings stand between button codes 36 and 53.
    auto from_36 = [](const std::vector<std::uint16_t>& buttons, std::ptrdiff_t n) {
        auto at = std::find(buttons.begin(), buttons.end(), 36);
        // Cut off at the end of the list if fewer than n buttons follow; if 36 is not bound, the
        // result is empty.
        return std::vector<std::uint16_t>(at, buttons.end() - at < n ? buttons.end() : at + n);
    };
    EXPECT_EQ(from_36(hs_buttons, 2), (std::vector<std::uint16_t>{36, 53}));
    EXPECT_EQ(from_36(df_buttons, 4), (std::vector<std::uint16_t>{36, 38, 39, 53}));

    const auto hs_options = of_kind(hs, {3});
    const auto df_options = of_kind(df, {3});
    ASSERT_EQ(hs_options.size(), df_options.size());
    std::map<std::uint16_t, std::pair<OptionValue, OptionValue>> differing;
    for (std::size_t i = 0; i < hs_options.size(); ++i) {
        const Record& a = *hs_options[i];
        const Record& b = *df_options[i];
        // Options are paired by position, so both presets must list the same numbers in the same
        // order; the first mismatch ends the test.
        ASSERT_EQ(a.id, b.id) << "option " << i + 1;
        // The flag is left out on purpose of this comparison, as the flagged sets of the two
        // presets differ and are checked for each script. Text takes part in the test but is not
        // carried into the result.
        if (a.value_type != b.value_type || a.value != b.value || a.text != b.text)
            differing[a.id] = {{a.value_type, a.value}, {b.value_type, b.value}};
    }
    // The high-spec value stands first in each pair. Option 106 changes its type as well, from a
    // float to a 16-bit number, which is why HighSpec has 32 floats and Default 31.
    const std::map<std::uint16_t, std::pair<OptionValue, OptionValue>> expected = {
        {27, {i16(0), i16(1)}},        {26, {i16(1), i16(0)}},
        {157, {f32(3.0f), f32(1.0f)}}, {106, {{3, 0x3f828f5c}, i16(1)}},
        {191, {f32(1.0f), f32(0.5f)}}, {50, {i16(0), i16(1)}},
        {195, {i16(1), i16(0)}},       {199, {i16(1), i16(0)}},
        {100, {i16(1), i16(0)}},       {196, {i16(2), i16(1)}},
        {96, {f32(0.8f), f32(0.5f)}},  {197, {i16(80), i16(100)}},
        {190, {i16(6), i16(1)}},
    };
    EXPECT_EQ(differing, expected);
}

// ---- The preset records ----

TEST(PresetTable, HoldsBothPresetsInButtonOrder) {
    struct Expected {
        const wchar_t* button;
        const wchar_t* file_name;
        std::size_t size;
    };
    const Expected expected[] = {
        {L"按钮1", L"高配上蹲下跳.reg", 11006},
        {L"按钮2", L"默认上跳下蹲.reg", 8796},
    };
    const auto table = preset_table();
    ASSERT_EQ(table.size(), 2u);
    // Compares addresses, not contents: the entries must be the very objects that the two
    // functions return.
    EXPECT_EQ(&table[0], &high_spec_preset());
    EXPECT_EQ(&table[1], &default_preset());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].button, expected[i].button);
        EXPECT_STREQ(table[i].file_name, expected[i].file_name);
        EXPECT_EQ(table[i].script.size(), expected[i].size);
    }
}

} // namespace
} // namespace vorlane
