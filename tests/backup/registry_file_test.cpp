/*
 * Checks the reader and the writer of the registry script text that backups are kept in, working
 * on byte buffers in memory. Parse tests build a file with utf16_file(), ascii_file() or with(),
 * run it through parse() and compare the form, the note, the tree and the line of the fault. Write
 * tests compare the output of written() with the expected file, and the history and round-trip
 * tests feed that output back to the reader. Trees are compared through describe(), so a mismatch
 * shows up as a difference between two descriptions.
 */
#include "backup/format/registry_file.h"
#include "tests/backup/registry_values.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::backup {
namespace {

using namespace testing;

// The text as a UTF-16LE file with the FF FE mark; each LF of the text
// becomes CR LF unless `lf_only`.
Bytes utf16_file(std::wstring_view text, bool lf_only = false) {
    Bytes bytes = {0xff, 0xfe};
    for (wchar_t c : text) {
        if (c == L'\n' && !lf_only) {
            bytes.push_back('\r');
            bytes.push_back(0);
        }
        // Low byte first: U+4E2D is stored as 2D 4E. One wchar_t is one UTF-16 unit on Windows, so
        // two bytes hold it whole.
        bytes.push_back(static_cast<std::uint8_t>(c & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// Adds no mark and changes no line end, so a caller that wants CR LF must write it out. The
// REGEDIT4 cases depend on that, as the reader tells CR LF from a bare LF there.
Bytes ascii_file(std::string_view text) { return Bytes(text.begin(), text.end()); }

ParsedFile parse(const Bytes& bytes) { return parse_registry_file({bytes.data(), bytes.size()}); }

// Copies the writer's HeapVector into the Bytes that utf16_file() returns, so the two can be
// compared with ==. Without a note argument the file has no note line, only the version line and
// the keys.
Bytes written(const RegistryTree& tree, const BackupNote& note = {}) {
    const HeapVector<std::uint8_t> bytes = write_registry_file(tree, note);
    return Bytes(bytes.begin(), bytes.end());
}

// The written bytes as text for a readable failure, CR LF shown as \r\n.
std::wstring as_text(const Bytes& bytes) {
    std::wstring text;
    // Two bytes make one character, low byte first, so the mark FF FE becomes U+FEFF at the start
    // of both texts compared. An odd last byte is left out, which is why the write test compares
    // the raw bytes as well.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8);
    return text;
}

// Fills only what the vorlane-backup line holds. The weekday is left alone because the line has no
// place for it, and the history fields are left for the test that needs them.
BackupNote note_of(bool key_absent, WORD year, WORD month, WORD day, WORD hour, WORD minute,
                   WORD second) {
    BackupNote note;
    note.present = true;
    note.key_absent = key_absent;
    note.made.wYear = year;
    note.made.wMonth = month;
    note.made.wDay = day;
    note.made.wHour = hour;
    note.made.wMinute = minute;
    note.made.wSecond = second;
    return note;
}

// Laid out as regedit exports, with what reg export adds (\r\n in a string)
// and what a hand may write (capital hex digits, deeper indents, a comment).
constexpr std::wstring_view kFixture = LR"reg(Windows Registry Editor Version 5.00

; a comment line

[HKEY_CURRENT_USER\Software\VorlaneFixture]
@="default"
"path"="C:\\Games\\CSO2 \"beta\""
"quote\"back\\slash"=dword:0000002a
"all bits"=dword:ffffffff
"two lines"="one\r\ntwo"
"short number"=hex(4):01,02
"bytes"=hex:00,7f,80,FF
"no bytes"=hex:
"unterminated"=hex(1):41,00,42,00
"expand"=hex(2):25,00,41,00,25,00,00,00
"multi"=hex(7):61,00,00,00,62,00,00,00,00,00
"qword"=hex(b):08,07,06,05,04,03,02,01
"none"=hex(0):
"big type"=hex(80000001):ff
"opt"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,\
  30,31,32
"中文名"="设置"

[HKEY_CURRENT_USER\Software\VorlaneFixture\Empty]

[HKEY_CURRENT_USER\Software\VorlaneFixture\Sub]
"first"=dword:00000001

"after a blank line"=""
"indented"=hex:01,\
    02,\
 03

)reg";

// What kFixture must be read as, value by value. The type and the bytes are kept as written even
// where they do not fit each other: hex(4):01,02 stays a REG_DWORD of two bytes, and
// hex(1):41,00,42,00 stays a string without its NUL. The bytes of "opt" run over three lines of
// 23, 25 and 3, which makes 51, or 0x33. A quoted string gains a NUL, so "" is two zero bytes.
RegistryTree fixture_tree() {
    const std::wstring key = L"HKEY_CURRENT_USER\\Software\\VorlaneFixture";
    return make_tree({
        {key,
         {
             {L"", REG_SZ, sz(L"default")},
             {L"path", REG_SZ, sz(L"C:\\Games\\CSO2 \"beta\"")},
             {L"quote\"back\\slash", REG_DWORD, {0x2a, 0, 0, 0}},
             {L"all bits", REG_DWORD, {0xff, 0xff, 0xff, 0xff}},
             {L"two lines", REG_SZ, sz(L"one\r\ntwo")},
             {L"short number", REG_DWORD, {1, 2}},
             {L"bytes", REG_BINARY, {0x00, 0x7f, 0x80, 0xff}},
             {L"no bytes", REG_BINARY, {}},
             {L"unterminated", REG_SZ, {0x41, 0, 0x42, 0}},
             {L"expand", REG_EXPAND_SZ, {0x25, 0, 0x41, 0, 0x25, 0, 0, 0}},
             {L"multi", REG_MULTI_SZ, {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}},
             {L"qword", REG_QWORD, {8, 7, 6, 5, 4, 3, 2, 1}},
             {L"none", REG_NONE, {}},
             {L"big type", 0x80000001, {0xff}},
             {L"opt", REG_BINARY, counting(0x33)},
             {L"\x4e2d\x6587\x540d", REG_SZ, {0xbe, 0x8b, 0x6e, 0x7f, 0, 0}},
         }},
        {key + L"\\Empty", {}},
        {key + L"\\Sub",
         {
             {L"first", REG_DWORD, {1, 0, 0, 0}},
             {L"after a blank line", REG_SZ, {0, 0}},
             {L"indented", REG_BINARY, {1, 2, 3}},
         }},
    });
}

TEST(RegistryFileParseTest, ReadsTheFixtureWithEitherLineEnd) {
    for (const bool lf_only : {false, true}) {
        SCOPED_TRACE(lf_only ? "LF" : "CR LF");
        const ParsedFile parsed = parse(utf16_file(kFixture, lf_only));
        EXPECT_EQ(parsed.form, FileForm::Script) << "fault on line " << parsed.error_line;
        EXPECT_FALSE(parsed.note.present);
        EXPECT_EQ(describe(parsed.tree), describe(fixture_tree()));
    }
}

// Key and value names are matched without regard to case. The key keeps the spelling of its first
// line, Software\A, while the value takes both the spelling and the data of its last line, so "y"
// becomes "Y" with "second". The subkey B keeps its path as its own line spells it, and @ is the
// value with the empty name.
TEST(RegistryFileParseTest, MergesAKeyNamedTwiceAndTakesAValueNamedTwiceFromItsLastLine) {
    const ParsedFile parsed = parse(utf16_file(LR"reg(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\A]
"x"=dword:00000001
"y"="first"

[hkey_current_user\software\a\B]

[HKEY_CURRENT_USER\SOFTWARE\a]
"Y"="second"
@=hex:
)reg"));
    ASSERT_EQ(parsed.form, FileForm::Script) << "fault on line " << parsed.error_line;
    EXPECT_EQ(
        describe(parsed.tree),
        describe(make_tree({
            {L"HKEY_CURRENT_USER\\Software\\A",
             {{L"x", REG_DWORD, dword(1)}, {L"Y", REG_SZ, sz(L"second")}, {L"", REG_BINARY, {}}}},
            {L"hkey_current_user\\software\\a\\B", {}},
        })));
}

TEST(RegistryFileParseTest, ReadsTheNoteRightAfterTheVersionLine) {
    const ParsedFile absent = parse(utf16_file(LR"(Windows Registry Editor Version 5.00

; vorlane-backup 2024-02-29 23:59:58 key-absent

)"));
    ASSERT_EQ(absent.form, FileForm::Script) << "fault on line " << absent.error_line;
    // An empty tree alone could also come from a file with only the header. The note's key_absent
    // is what tells that the key was not there.
    EXPECT_TRUE(absent.tree.keys.empty());
    EXPECT_TRUE(absent.note.present);
    EXPECT_TRUE(absent.note.key_absent);
    EXPECT_EQ(absent.note.made.wYear, 2024);
    EXPECT_EQ(absent.note.made.wMonth, 2);
    EXPECT_EQ(absent.note.made.wDay, 29);
    EXPECT_EQ(absent.note.made.wHour, 23);
    EXPECT_EQ(absent.note.made.wMinute, 59);
    EXPECT_EQ(absent.note.made.wSecond, 58);
    // The line holds no weekday, so the reader works it out from the date. SYSTEMTIME counts the
    // days from Sunday as 0.
    EXPECT_EQ(absent.note.made.wDayOfWeek, 4); // a Thursday

    const ParsedFile present = parse(utf16_file(LR"(Windows Registry Editor Version 5.00

; vorlane-backup 2026-12-31 00:00:00 key-present

[HKEY_CURRENT_USER\Software\G]
)"));
    ASSERT_EQ(present.form, FileForm::Script) << "fault on line " << present.error_line;
    EXPECT_TRUE(present.note.present);
    EXPECT_FALSE(present.note.key_absent);
    EXPECT_EQ(present.note.made.wDay, 31);
    EXPECT_EQ(present.tree.keys.size(), 1u);
}

TEST(RegistryFileParseTest, KnowsTheBareRegedit4FilesAndAHeaderAlone) {
    // One blank before the CR LF is accepted here, although a blank after the 5.00 version line is
    // a fault. These files are plain bytes without a mark, so they do not go through utf16_file().
    for (std::string_view form : {"REGEDIT4\r\n", "REGEDIT4 \r\n"}) {
        const ParsedFile parsed = parse(ascii_file(form));
        EXPECT_EQ(parsed.form, FileForm::BareRegedit4) << form;
        EXPECT_TRUE(parsed.tree.keys.empty());
    }
    // An export of a key that reg export found empty of everything is only
    // the header.
    const ParsedFile header = parse(utf16_file(L"Windows Registry Editor Version 5.00\n\n"));
    EXPECT_EQ(header.form, FileForm::Script);
    EXPECT_TRUE(header.tree.keys.empty());
    // Without a note, a file with no keys is valid. Only a note that says key-present makes the
    // missing key a fault.
    EXPECT_FALSE(header.note.present);
}

struct InvalidCase {
    const char* what;
    Bytes bytes;
    std::size_t line;
};

Bytes with(std::wstring_view lines) {
    return utf16_file(std::wstring(L"Windows Registry Editor Version 5.00\n\n") +
                      L"[HKEY_CURRENT_USER\\Software\\G]\n" + std::wstring(lines));
}

TEST(RegistryFileParseTest, RefusesWhatIsNoBackupAndNamesTheLine) {
    Bytes odd = with(L"\"x\"=dword:00000001\n");
    odd.push_back(0);
    Bytes nul = with(L"\"x\"=\"a");
    nul.insert(nul.end(), {0, 0});
    const Bytes rest = utf16_file(L"b\"\n");
    nul.insert(nul.end(), rest.begin() + 2, rest.end());
    const std::vector<InvalidCase> cases = {
        {"an empty file", {}, 1},
        {"the mark alone", {0xff, 0xfe}, 1},
        {"an odd number of bytes", odd, 1},
        {"big-endian UTF-16", {0xfe, 0xff, 0, 'W'}, 1},
        {"ANSI REGEDIT4 with a key",
         ascii_file("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\G]\r\n\"x\"=dword:00000001\r\n"),
         1},
        {"REGEDIT4 without its line end", ascii_file("REGEDIT4"), 1},
        {"REGEDIT4 with LF", ascii_file("REGEDIT4\n"), 1},
        {"REGEDIT4 in UTF-16", utf16_file(L"REGEDIT4\n"), 1},
        {"a 5.00 file without the mark", ascii_file("Windows Registry Editor Version 5.00\r\n\r\n"),
         1},
        {"garbage", ascii_file("\x89PNG\r\n\x1a\n"), 1},
        {"another version", utf16_file(L"Windows Registry Editor Version 4.00\n\n"), 1},
        {"a blank after the version", utf16_file(L"Windows Registry Editor Version 5.00 \n\n"), 1},
        {"a line that is none of the kinds", with(L"\"x\"=dword:00000001\nx=1\n"), 5},
        {"a value before any key",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n\"x\"=dword:00000001\n"), 3},
        {"a key deleted",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"[-HKEY_CURRENT_USER\\Software\\G]\n"),
         3},
        {"a value deleted", with(L"\"x\"=-\n"), 4},
        {"a key of another root", with(L"[HKEY_LOCAL_MACHINE\\Software\\G]\n"), 4},
        {"the root itself", with(L"[HKEY_CURRENT_USER]\n"), 4},
        {"the root with a backslash", with(L"[HKEY_CURRENT_USER\\]\n"), 4},
        {"an empty key name", with(L"[HKEY_CURRENT_USER\\Software\\\\G]\n"), 4},
        {"a key path ending in a backslash", with(L"[HKEY_CURRENT_USER\\Software\\G\\]\n"), 4},
        {"a key line without its bracket", with(L"[HKEY_CURRENT_USER\\Software\\H\n"), 4},
        {"a name without its closing quote", with(L"\"x=dword:00000001\n"), 4},
        {"no = after the name", with(L"\"x\" =dword:00000001\n"), 4},
        {"seven digits", with(L"\"x\"=dword:0000001\n"), 4},
        {"nine digits", with(L"\"x\"=dword:000000001\n"), 4},
        {"not a hex digit", with(L"\"x\"=dword:0000000g\n"), 4},
        {"an unknown kind", with(L"\"x\"=qword:0000000000000001\n"), 4},
        {"a string without its closing quote", with(L"\"x\"=\"abc\n"), 4},
        {"text after a string", with(L"\"x\"=\"a\"b\n"), 4},
        {"an unknown escape", with(L"\"x\"=\"a\\tb\"\n"), 4},
        {"a bad hex digit", with(L"\"x\"=hex:01,0g\n"), 4},
        {"a one-digit byte", with(L"\"x\"=hex:1,02\n"), 4},
        {"a blank between bytes", with(L"\"x\"=hex:01, 02\n"), 4},
        {"a comma at the end", with(L"\"x\"=hex:01,02,\n"), 4},
        {"no type in hex()", with(L"\"x\"=hex():01\n"), 4},
        {"a type of nine digits", with(L"\"x\"=hex(100000000):01\n"), 4},
        {"a continuation cut off at the end", with(L"\"x\"=hex:01,\\\n"), 4},
        {"a blank line after a continuation", with(L"\"x\"=hex:01,\\\n\n  02\n"), 5},
        {"a continuation that does not go on with a byte",
         with(L"\"x\"=hex:01,\\\n  \"y\"=dword:00000001\n"), 5},
        {"a last line without its line end", with(L"\"x\"=hex:01,02"), 4},
        {"a CR that ends no line", with(L"\"x\"=\"a\rb\"\n"), 4},
        {"a NUL in the text", nul, 4},
        {"the note anywhere else", with(L"\n; vorlane-backup 2026-12-31 10:20:30 key-present\n"),
         5},
        {"the note without the blank line before it",
         utf16_file(L"Windows Registry Editor Version 5.00\n"
                    L"; vorlane-backup 2026-12-31 10:20:30 key-absent\n"),
         2},
        {"a note with a day that does not exist",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"; vorlane-backup 2026-02-29 10:20:30 key-absent\n"),
         3},
        {"a note in a month that does not exist",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"; vorlane-backup 2026-13-01 10:20:30 key-absent\n"),
         3},
        {"a note on April 31st",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"; vorlane-backup 2026-04-31 10:20:30 key-absent\n"),
         3},
        {"a note in hour 24",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"; vorlane-backup 2026-12-31 24:00:00 key-absent\n"),
         3},
        {"a note with a minute of 60",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"; vorlane-backup 2026-12-31 10:60:30 key-absent\n"),
         3},
        {"a note with February 29th of 2100",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"; vorlane-backup 2100-02-29 10:20:30 key-absent\n"),
         3},
        {"a note with a short year",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"; vorlane-backup 226-12-31 10:20:30 key-absent\n"),
         3},
        {"a note with another state",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"; vorlane-backup 2026-12-31 10:20:30 key-gone\n"),
         3},
        {"a note with more after it",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"; vorlane-backup 2026-12-31 10:20:30 key-absent x\n"),
         3},
        {"a note saying absent over a key",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"; vorlane-backup 2026-12-31 10:20:30 key-absent\n\n"
                    L"[HKEY_CURRENT_USER\\Software\\G]\n"),
         3},
        {"a note saying present over no key",
         utf16_file(L"Windows Registry Editor Version 5.00\n\n"
                    L"; vorlane-backup 2026-12-31 10:20:30 key-present\n\n"),
         3},
    };
    for (const InvalidCase& c : cases) {
        const ParsedFile parsed = parse(c.bytes);
        EXPECT_EQ(parsed.form, FileForm::Invalid) << c.what;
        EXPECT_EQ(parsed.error_line, c.line) << c.what;
        // A refused file must hand out no keys at all, not even those read before the fault.
        // Otherwise a caller that missed the form could work with half a tree.
        EXPECT_TRUE(parsed.tree.keys.empty()) << c.what;
    }
    // The same lines without their fault are read: the table's faults are
    // what each case refuses.
    EXPECT_EQ(parse(with(L"\"x\"=hex:01,\\\n  02\n")).form, FileForm::Script);
}

constexpr wchar_t kVersion[] = L"Windows Registry Editor Version 5.00\n\n";

// An import creates the parents a file does not name, so they are keys of
// the file's tree: empty, each after its own parent and before its first
// subkey, from the level of the file's shallowest key down.
TEST(RegistryFileParseTest, ParentsTheFileDoesNotNameAreKeys) {
    // A\B comes before any line for A, and C\D\E before any line for C or C\D. The second path
    // through c\d differs only in case, so it must find the parents already made and not add them
    // again.
    const ParsedFile parsed = parse(utf16_file(LR"reg(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\NEXON\CSO2]
"top"=dword:00000001

[HKEY_CURRENT_USER\Software\NEXON\CSO2\A\B]
"b"=dword:00000002

[HKEY_CURRENT_USER\Software\NEXON\CSO2\C\D\E]

[HKEY_CURRENT_USER\Software\NEXON\CSO2\c\d\F]

[HKEY_CURRENT_USER\Software\NEXON\CSO2\a]
"a"=dword:00000003

[HKEY_CURRENT_USER\Software\NEXON\CSO2\A\B\G]
)reg"));
    ASSERT_EQ(parsed.form, FileForm::Script) << "fault on line " << parsed.error_line;
    const std::wstring g = L"HKEY_CURRENT_USER\\Software\\NEXON\\CSO2";
    // The order is that of first need, not of the alphabet. A is added just before A\B, spelled as
    // in that path, and the later line for \a only gives it its value. A\B\G comes last, as its
    // line does, because both its parents are there by then.
    EXPECT_EQ(describe(parsed.tree), describe(make_tree({
                                         {g, {{L"top", REG_DWORD, dword(1)}}},
                                         // named later, where it takes its values
                                         {g + L"\\A", {{L"a", REG_DWORD, dword(3)}}},
                                         {g + L"\\A\\B", {{L"b", REG_DWORD, dword(2)}}},
                                         {g + L"\\C", {}},
                                         {g + L"\\C\\D", {}},
                                         {g + L"\\C\\D\\E", {}},
                                         {g + L"\\c\\d\\F", {}},
                                         {g + L"\\A\\B\\G", {}},
                                     })));

    // The shallowest key may come last: the levels count from it all the
    // same, it comes before its subkeys, and nothing above it is a key.
    const ParsedFile late = parse(utf16_file(LR"reg(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\NEXON\CSO2\X\Y]

[HKEY_CURRENT_USER\Software\NEXON\CSO2]
)reg"));
    ASSERT_EQ(late.form, FileForm::Script) << "fault on line " << late.error_line;
    EXPECT_EQ(describe(late.tree),
              describe(make_tree({{g, {}}, {g + L"\\X", {}}, {g + L"\\X\\Y", {}}})));

    // Keys side by side at the shallowest level have their parents below it.
    const ParsedFile siblings = parse(utf16_file(LR"reg(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\NEXON\CSO2]

[HKEY_CURRENT_USER\Software\NEXON\Other\Deep\Key]
)reg"));
    ASSERT_EQ(siblings.form, FileForm::Script) << "fault on line " << siblings.error_line;
    // CSO2 and Other are both three names below the root, so that is the level the tree starts
    // from. Other and Deep are added as parents of Key, while NEXON, one level higher, is not.
    EXPECT_EQ(describe(siblings.tree),
              describe(make_tree({{g, {}},
                                  {L"HKEY_CURRENT_USER\\Software\\NEXON\\Other", {}},
                                  {L"HKEY_CURRENT_USER\\Software\\NEXON\\Other\\Deep", {}},
                                  {L"HKEY_CURRENT_USER\\Software\\NEXON\\Other\\Deep\\Key", {}}})));
}

// A file is refused for what its tree breaks, at the line of the key or
// value that breaks it.
TEST(RegistryFileParseTest, RefusesATreeTheRegistryCannotHoldAndNamesTheLine) {
    // Each limit is tried one step beyond it here and exactly at it further down: 255 characters
    // for a key name, 16383 for a value name and 512 levels below the root. Software\G is two
    // levels, so 510 more make the 512 that are still allowed, and the \Key put after them is
    // level 513.
    const std::wstring g = L"HKEY_CURRENT_USER\\Software\\G";
    const std::wstring long_name(256, L'k'), long_value(16384, L'v');
    std::wstring deep = g; // 512 levels below HKEY_CURRENT_USER
    for (int i = 0; i < 510; ++i)
        deep += L"\\d";
    struct Case {
        const char* what;
        std::wstring lines; // after the version line, its blank line and [g]
        Refusal refusal;
        std::size_t line;
        // The path of the key at fault. For a value it is the path of its key, a backslash and the
        // value's name.
        std::wstring where;
    };
    const std::vector<Case> cases = {
        {"a key name too long", L"\"x\"=dword:00000001\n\n[" + g + L"\\" + long_name + L"]\n",
         Refusal::KeyNameTooLong, 6, g + L"\\" + long_name},
        {"a parent's name too long, found at its subkey",
         L"\n[" + g + L"\\" + long_name + L"\\Sub]\n", Refusal::KeyNameTooLong, 5,
         g + L"\\" + long_name},
        {"a value name too long",
         L"\"x\"=dword:00000001\n\"" + long_value + L"\"=hex:01,\\\n  02\n",
         Refusal::ValueNameTooLong, 5, g + L"\\" + long_value},
        {"a value name too long, set twice",
         L"\"" + long_value + L"\"=dword:00000001\n\"x\"=dword:00000001\n\"" + long_value +
             L"\"=dword:00000002\n",
         Refusal::ValueNameTooLong, 6, g + L"\\" + long_value},
        {"too deep", L"\n[" + deep + L"\\Key]\n", Refusal::TooDeep, 5, deep + L"\\Key"},
        {"two names in a row", L"\n[" + g + L"\\\\H]\n", Refusal::EmptyKeyName, 5, g + L"\\\\H"},
        {"a backslash at the end", L"\n[" + g + L"\\H\\]\n", Refusal::EmptyKeyName, 5,
         g + L"\\H\\"},
    };
    for (const Case& c : cases) {
        const ParsedFile parsed = parse(with(c.lines));
        EXPECT_EQ(parsed.form, FileForm::Invalid) << c.what;
        EXPECT_EQ(parsed.refusal, c.refusal) << c.what;
        EXPECT_EQ(parsed.error_line, c.line) << c.what;
        EXPECT_EQ(std::wstring(parsed.where.get()), c.where) << c.what;
        EXPECT_TRUE(parsed.tree.keys.empty()) << c.what;
    }
    // At the limits the same files are read.
    std::wstring deepest = g; // 511 levels
    // Two levels from Software\G and 509 more make 511, so the \Key added below is level 512, the
    // last one allowed.
    for (int i = 0; i < 509; ++i)
        deepest += L"\\d";
    const std::wstring at_limits = L"\"" + std::wstring(16383, L'v') + L"\"=dword:00000001\n\n[" +
                                   g + L"\\" + std::wstring(255, L'k') + L"]\n\n[" + deepest +
                                   L"\\Key]\n";
    const ParsedFile read = parse(with(at_limits));
    EXPECT_EQ(read.form, FileForm::Script) << "fault on line " << read.error_line;
    EXPECT_EQ(read.refusal, Refusal::None);
    // Two keys for G and the one with the 255 letters, 509 for the parents between G and the
    // deepest key, and one for \Key itself.
    EXPECT_EQ(read.tree.keys.size(), 2u + 509u + 1u); // with the parents of the deepest

    // One key more than the most: refused at its line.
    std::wstring many = L"Windows Registry Editor Version 5.00\n\n";
    for (std::size_t i = 0; i <= kMostKeys; ++i)
        many += L"[" + g + L"\\" + std::to_wstring(i) + L"]\n";
    const ParsedFile too_many = parse(utf16_file(many));
    EXPECT_EQ(too_many.refusal, Refusal::TooManyKeys);
    EXPECT_EQ(too_many.error_line, 3 + kMostKeys);
    EXPECT_EQ(std::wstring(too_many.where.get()), g + L"\\" + std::to_wstring(kMostKeys));
}

// The 20,000 keys of a large game key take a quadratic reader a quarter of
// a minute; a linear one, a fraction of a second.
TEST(RegistryFileParseTest, ReadsALargeFileInLinearTime) {
    std::wstring text = L"Windows Registry Editor Version 5.00\n\n";
    const std::wstring g = L"HKEY_CURRENT_USER\\Software\\NEXON\\CSO2";
    text += L"[" + g + L"]\n\n";
    // Makes 200 groups of 100 keys with three values each. Every group and key has its own line,
    // so no parents are added and the count checked below is exact.
    for (int group = 0; group < 200; ++group) {
        const std::wstring group_key = g + L"\\Group" + std::to_wstring(group);
        text += L"[" + group_key + L"]\n\n";
        for (int k = 0; k < 100; ++k) {
            text += L"[" + group_key + L"\\Key" + std::to_wstring(k) + L"]\n";
            // Seven zeros and the one digit of v make the eight digits that dword: requires. With
            // ten values or more the line would have nine and be refused.
            for (int v = 0; v < 3; ++v)
                text +=
                    L"\"v" + std::to_wstring(v) + L"\"=dword:0000000" + std::to_wstring(v) + L"\n";
            text += L"\n";
        }
    }
    const Bytes bytes = utf16_file(text);
    // The clock covers the reading alone; the time it takes to build the text does not count.
    const auto start = std::chrono::steady_clock::now();
    const ParsedFile parsed = parse(bytes);
    const auto seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(parsed.form, FileForm::Script) << "fault on line " << parsed.error_line;
    ASSERT_EQ(parsed.tree.keys.size(), 1u + 200u + 200u * 100u);
    // One top key, 200 groups and 20000 keys make 20201, so the last index is 20200. The last key
    // of the file must be there, as the last line of the tree.
    EXPECT_EQ(std::wstring(parsed.tree.keys[20201 - 1].path.get()), g + L"\\Group199\\Key99");
    // Index 0 is the top key, 1 is Group0 and 2 is its Key0, so 5 is Key3, one of the keys that
    // have values.
    EXPECT_EQ(parsed.tree.keys[5].values.size(), 3u);
    // The bound lies well above what a linear reader needs and well below the time of a quadratic
    // one, so a slow machine does not fail the test.
    EXPECT_LT(seconds, 5.0);
}

// Each round writes a note with a history line, compares the text, then reads the same bytes back.
// An error that the writer and the reader had in common would pass a round trip, but not the
// comparison with the text spelled out here.
TEST(RegistryFileHistoryTest, ReadsBackTheHistoryLineForEachReason) {
    const RegistryTree tree =
        make_tree({{L"HKEY_CURRENT_USER\\Software\\G", {{L"x", REG_DWORD, dword(1)}}}});
    struct Case {
        Reason reason;
        std::uint32_t sequence;
        std::wstring line;
    };
    // The sequence is written with six digits: 12 becomes 000012, and 999999 is the largest number
    // that fits.
    const Case cases[] = {
        {Reason::Backup, 12, L"; vorlane-history 000012 2027-01-04 05:30:12Z backup"},
        {Reason::BeforeRestore, 1, L"; vorlane-history 000001 2027-01-04 05:30:12Z before-restore"},
        {Reason::BeforePutBack, 999999,
         L"; vorlane-history 999999 2027-01-04 05:30:12Z before-put-back"},
    };
    for (const Case& c : cases) {
        // The local time goes on the vorlane-backup line and the UTC time on the history line.
        // They are eight hours apart here, 13:30 and 05:30, so a mix-up of the two would show.
        BackupNote note = note_of(false, 2027, 1, 4, 13, 30, 12);
        note.history = true;
        note.sequence = c.sequence;
        note.made_utc.wYear = 2027;
        note.made_utc.wMonth = 1;
        note.made_utc.wDay = 4;
        note.made_utc.wHour = 5;
        note.made_utc.wMinute = 30;
        note.made_utc.wSecond = 12;
        note.reason = c.reason;
        const std::wstring text = std::wstring(kVersion) +
                                  L"; vorlane-backup 2027-01-04 13:30:12 key-present\n" + c.line +
                                  L"\n\n[HKEY_CURRENT_USER\\Software\\G]\n\"x\"=dword:00000001\n\n";
        const Bytes bytes = written(tree, note);
        EXPECT_EQ(as_text(bytes), as_text(utf16_file(text)));

        const ParsedFile parsed = parse(bytes);
        ASSERT_EQ(parsed.form, FileForm::Script) << "fault on line " << parsed.error_line;
        EXPECT_TRUE(parsed.note.history);
        EXPECT_EQ(parsed.note.sequence, c.sequence);
        EXPECT_EQ(parsed.note.reason, c.reason);
        EXPECT_EQ(parsed.note.made_utc.wYear, 2027);
        EXPECT_EQ(parsed.note.made_utc.wDay, 4);
        EXPECT_EQ(parsed.note.made_utc.wHour, 5);
        EXPECT_EQ(parsed.note.made_utc.wSecond, 12);
        // Worked out from the UTC date on the history line, which has no weekday either.
        EXPECT_EQ(parsed.note.made_utc.wDayOfWeek, 1); // a Monday
        EXPECT_EQ(parsed.note.made.wHour, 13);
        EXPECT_EQ(describe(parsed.tree), describe(tree));
    }
}

// An earlier release wrote the note alone: such a file reads as it did, and
// written again from what was read, it is the same file byte for byte.
TEST(RegistryFileHistoryTest, AnEarlierReleasesFileReadsAsBefore) {
    const Bytes earlier =
        utf16_file(std::wstring(kVersion) + LR"reg(; vorlane-backup 2025-06-30 21:05:09 key-present

[HKEY_CURRENT_USER\Software\NEXON\CSO2]

[HKEY_CURRENT_USER\Software\NEXON\CSO2\Settings]
"opt"=hex:01,02,03
"name"="player"

)reg");
    const ParsedFile parsed = parse(earlier);
    ASSERT_EQ(parsed.form, FileForm::Script) << "fault on line " << parsed.error_line;
    EXPECT_TRUE(parsed.note.present);
    // Without a history line the fields stay at their defaults, sequence 0 and Reason::Unknown.
    // The history flag is what keeps the writer from adding such a line when it writes the file
    // again below.
    EXPECT_FALSE(parsed.note.history);
    EXPECT_EQ(parsed.note.sequence, 0u);
    EXPECT_EQ(parsed.note.reason, Reason::Unknown);
    EXPECT_EQ(parsed.note.made.wYear, 2025);
    EXPECT_EQ(parsed.note.made.wSecond, 9);
    EXPECT_EQ(written(parsed.tree, parsed.note), earlier);
}

TEST(RegistryFileHistoryTest, RefusesAHistoryLineAnywhereButRightAfterTheNote) {
    const std::wstring note = L"; vorlane-backup 2027-01-04 13:30:12 key-absent\n";
    const std::wstring history = L"; vorlane-history 000012 2027-01-04 05:30:12Z backup\n";
    const auto file = [](const std::wstring& lines) { return utf16_file(kVersion + lines); };
    struct Case {
        const char* what;
        std::wstring lines;
        std::size_t line;
    };
    const std::vector<Case> cases = {
        {"without the note", history, 3},
        {"before the note", history + note, 3},
        {"after a blank line after the note", note + L"\n" + history, 5},
        {"twice", note + history + history, 5},
        {"among the keys",
         L"; vorlane-backup 2027-01-04 13:30:12 key-present\n\n[HKEY_CURRENT_USER\\Software\\G]\n" +
             history,
         6},
        {"five digits", note + L"; vorlane-history 00012 2027-01-04 05:30:12Z backup\n", 4},
        {"seven digits", note + L"; vorlane-history 0000012 2027-01-04 05:30:12Z backup\n", 4},
        {"no Z", note + L"; vorlane-history 000012 2027-01-04 05:30:12 backup\n", 4},
        {"a day that does not exist",
         note + L"; vorlane-history 000012 2027-02-29 05:30:12Z backup\n", 4},
        {"another reason", note + L"; vorlane-history 000012 2027-01-04 05:30:12Z restore\n", 4},
        {"no reason", note + L"; vorlane-history 000012 2027-01-04 05:30:12Z\n", 4},
        {"more after the reason",
         note + L"; vorlane-history 000012 2027-01-04 05:30:12Z backup x\n", 4},
    };
    for (const Case& c : cases) {
        const ParsedFile parsed = parse(file(c.lines));
        EXPECT_EQ(parsed.form, FileForm::Invalid) << c.what;
        EXPECT_EQ(parsed.error_line, c.line) << c.what;
    }
    // Right after the note it is read: the faults above are the table's.
    const ParsedFile read = parse(file(note + history));
    ASSERT_EQ(read.form, FileForm::Script) << "fault on line " << read.error_line;
    EXPECT_TRUE(read.note.history);
}

TEST(RegistryFileWriteTest, WritesEachValueAsRegeditExportsIt) {
    struct Case {
        const char* what;
        RegistryTree tree;
        BackupNote note;
        std::wstring text;
    };
    const std::wstring g = L"HKEY_CURRENT_USER\\Software\\G";
    // With the quotes, the = and hex: this name takes 77 characters before the first byte. In the
    // cases below a line breaks once a byte and its comma take it past 76 characters. For "opt" 22
    // bytes end at 10 + 66 = 76, so a 23rd still goes on the line. Here the line is too long from
    // the start, yet it still gets one byte before the break.
    const std::wstring long_name(70, L'n');
    Bytes wide_a; // "AAAAAAAAAAAAAAA" without its NUL
    for (int i = 0; i < 15; ++i)
        wide_a.insert(wide_a.end(), {0x41, 0});
    // A short form is used only where it gives back the same bytes. A REG_DWORD needs exactly
    // four, lowest first, so 0d 0c 0b 0a is written as 0a0b0c0d, and two bytes become hex(4). A
    // quoted string needs whole characters and a single NUL, at its end; a value with a line break
    // goes out as hex(1) too, while a line break in a name is escaped as \n. An empty REG_SZ is
    // hex(1): with nothing after it, but a lone NUL is "".
    Case cases[] = {
        {"nothing", {}, {}, kVersion},
        {"the note of an absent key",
         {},
         note_of(true, 2027, 1, 2, 3, 4, 5),
         std::wstring(kVersion) + L"; vorlane-backup 2027-01-02 03:04:05 key-absent\n\n"},
        {"every kind of value",
         make_tree({
             {g,
              {
                  {L"", REG_SZ, sz(L"def")},
                  {L"a\"b\\c", REG_SZ, sz(L"x\\y\"z")},
                  {L"n", REG_DWORD, {0x0d, 0x0c, 0x0b, 0x0a}},
                  {L"short", REG_DWORD, {1, 2}},
                  {L"no number", REG_DWORD, {}},
                  {L"bin", REG_BINARY, {0x00, 0x7f, 0x80, 0xff}},
                  {L"no bin", REG_BINARY, {}},
                  {L"odd", REG_SZ, {0x41, 0, 0x42}},
                  {L"unterminated", REG_SZ, {0x41, 0}},
                  {L"nul inside", REG_SZ, {0x41, 0, 0, 0, 0x42, 0, 0, 0}},
                  {L"two nuls", REG_SZ, {0x41, 0, 0, 0, 0, 0}},
                  {L"empty", REG_SZ, {}},
                  {L"just a nul", REG_SZ, {0, 0}},
                  {L"lines", REG_SZ, {0x61, 0, 0x0d, 0, 0x0a, 0, 0x62, 0, 0, 0}},
                  {L"exp", REG_EXPAND_SZ, {0x25, 0, 0x41, 0, 0x25, 0, 0, 0}},
                  {L"multi", REG_MULTI_SZ, {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}},
                  {L"q", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
                  {L"none", REG_NONE, {}},
                  {L"big", 0x80000001, {1}},
                  {L"be", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}},
                  {L"line\nname", REG_DWORD, {1, 0, 0, 0}},
                  {L"\x4e2d\x6587", REG_SZ, {0xbe, 0x8b, 0x6e, 0x7f, 0, 0}},
              }},
             {g + L"\\Empty", {}},
             {g + L"\\Sub", {{L"s", REG_SZ, {0x31, 0, 0, 0}}}},
         }),
         note_of(false, 2026, 12, 31, 10, 20, 30),
         std::wstring(kVersion) + LR"reg(; vorlane-backup 2026-12-31 10:20:30 key-present

[HKEY_CURRENT_USER\Software\G]
@="def"
"a\"b\\c"="x\\y\"z"
"n"=dword:0a0b0c0d
"short"=hex(4):01,02
"no number"=hex(4):
"bin"=hex:00,7f,80,ff
"no bin"=hex:
"odd"=hex(1):41,00,42
"unterminated"=hex(1):41,00
"nul inside"=hex(1):41,00,00,00,42,00,00,00
"two nuls"=hex(1):41,00,00,00,00,00
"empty"=hex(1):
"just a nul"=""
"lines"=hex(1):61,00,0d,00,0a,00,62,00,00,00
"exp"=hex(2):25,00,41,00,25,00,00,00
"multi"=hex(7):61,00,00,00,62,00,00,00,00,00
"q"=hex(b):01,02,03,04,05,06,07,08
"none"=hex(0):
"big"=hex(80000001):01
"be"=hex(5):00,00,00,01
"line\nname"=dword:00000001
"中文"="设置"

[HKEY_CURRENT_USER\Software\G\Empty]

[HKEY_CURRENT_USER\Software\G\Sub]
"s"="1"

)reg"},
        {"long values over several lines",
         make_tree({{g,
                     {
                         {L"opt", REG_BINARY, counting(60)},
                         {L"fit", REG_BINARY, counting(23)},
                         {L"one", REG_BINARY, counting(24)},
                         {L"p", REG_EXPAND_SZ, wide_a},
                         {long_name, REG_BINARY, counting(3)},
                     }}}),
         {},
         std::wstring(kVersion) + LR"reg([HKEY_CURRENT_USER\Software\G]
"opt"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,\
  30,31,32,33,34,35,36,37,38,39,3a,3b
"fit"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16
"one"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\
  17
"p"=hex(2):41,00,41,00,41,00,41,00,41,00,41,00,41,00,41,00,41,00,41,00,41,00,\
  41,00,41,00,41,00,41,00
")reg" + long_name +
             LR"reg("=hex:00,\
  01,02

)reg"},
    };
    for (const Case& c : cases) {
        const Bytes bytes = written(c.tree, c.note);
        EXPECT_EQ(as_text(bytes), as_text(utf16_file(c.text))) << c.what;
        // The exact comparison: it also sees an odd byte at the end, which as_text() leaves out.
        EXPECT_EQ(bytes, utf16_file(c.text)) << c.what;
    }
}

TEST(RegistryFileRoundTripTest, ReadsBackWhatItWrites) {
    // Every kind of value and note, read back the same.
    const RegistryTree tree = fixture_tree();
    const BackupNote note = note_of(false, 2026, 12, 31, 10, 20, 30);
    const ParsedFile parsed = parse(written(tree, note));
    ASSERT_EQ(parsed.form, FileForm::Script) << "fault on line " << parsed.error_line;
    EXPECT_EQ(describe(parsed.tree), describe(tree));
    EXPECT_TRUE(parsed.note.present);
    EXPECT_FALSE(parsed.note.key_absent);
    EXPECT_EQ(parsed.note.made.wYear, 2026);
    EXPECT_EQ(parsed.note.made.wSecond, 30);

    // With no keys, the file has to say key-absent: a note that says key-present over an empty
    // tree would be refused.
    const ParsedFile absent = parse(written({}, note_of(true, 2027, 1, 2, 3, 4, 5)));
    ASSERT_EQ(absent.form, FileForm::Script);
    EXPECT_TRUE(absent.note.key_absent);
    EXPECT_EQ(absent.note.made.wMonth, 1);

    // Every length of value across the line breaks, under names that put
    // the first break anywhere on the first line.
    for (std::size_t name_length : {1, 2, 3, 60, 68, 69, 70, 71, 72, 80}) {
        // Each name length gets a tree of its own, written and read on its own. The lengths close
        // together around 70 move the first break one character at a time, and 80 puts the name
        // itself past it.
        RegistryTree sizes = make_tree({{L"HKEY_CURRENT_USER\\Software\\G", {}}});
        // Goes from no bytes at all to 79, enough for a value to run over several lines, and so
        // includes values that end exactly at a break and ones that go one byte beyond it.
        for (std::size_t size = 0; size < 80; ++size) {
            // The size at the end keeps the names apart; equal names would be merged into one
            // value when the file is read.
            const std::wstring name = std::wstring(name_length, L'v') + std::to_wstring(size);
            // Odd sizes are written as hex: and even ones as hex(7):, which is three characters
            // longer, so the break also shifts with the type. The multi-strings get the even
            // sizes.
            sizes.keys[0].values.push_back(
                make_value(name.c_str(), size % 2 ? REG_BINARY : REG_MULTI_SZ,
                           counting(size, static_cast<std::uint8_t>(size))));
        }
        const ParsedFile back = parse(written(sizes));
        ASSERT_EQ(back.form, FileForm::Script) << name_length << ": line " << back.error_line;
        EXPECT_EQ(describe(back.tree), describe(sizes)) << name_length;
    }
}

} // namespace
} // namespace vorlane::backup
