#!/usr/bin/env python3
"""Checks a released exe: a 32-bit Windows GUI executable that needs no DLL
but Windows' own known DLLs, imports kernel32 (and msvcrt, the C runtime)
and nothing else at load time, restricts where DLLs come from before it
loads any, loads no DLL on first use but those it is allowed (each call
through its thunk, and through the program's own delay-load helper),
carries its icon (and banner, where it has one) and version 1.0.0.0 with its
own file name and description, has a manifest that asks to run as its
caller, names the Windows versions from Vista on, declares no visual styles
and declares DPI awareness only where it is told to, and is stripped: no
time stamp, no symbol table, no debug sections, no path of the machine that
built it.

Usage: check_exe.py EXE --delay-imports DLL,... --original-filename NAME
                    --description TEXT [--banner] [--dpi-aware]
                    [--machine i386|amd64] [--build-path PATH]...

--delay-imports names what the exe may load on first use: a program that
calls into fewer of them (none at all, and then it needs no helper) passes,
one that loads another fails.

--dpi-aware: the manifest must declare the exe system DPI aware, as Vista
reads it (dpiAware true, in the 2005 WindowsSettings namespace, inside
asmv3:application/asmv3:windowsSettings), and nothing else about DPI.
Without it, the manifest must say nothing about DPI, and Windows scales the
whole window.
"""
import argparse
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

# Known DLLs: Windows always loads these from its system folder, whatever
# lies beside the exe (HKLM\System\CurrentControlSet\Control\Session
# Manager\KnownDLLs). Any other DLL imported by name would be looked for in
# the exe's own folder first.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll",
               "msvcrt.dll", "advapi32.dll"}
# What the loader brings in before the first instruction, and what start-up
# loads later, once it has restricted DLLs to the system folder: a DLL loaded
# at start-up loads its own imports before that, and Windows would look for
# those not among its known DLLs in the exe's folder first.
LOAD_TIME_IMPORTS = {"kernel32.dll", "msvcrt.dll"}
REQUIRED_AT_LOAD_TIME = "kernel32.dll"
# libgcc's start-up code asks GetModuleHandle for its DLL, only to use a copy
# that is already loaded: it never loads one.
LOOKED_UP_ONLY = {"libgcc_s_dw2-1.dll"}
MACHINES = {"i386": (0x14C, 0x10B), "amd64": (0x8664, 0x20B)}
RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 10, 14, 16, 24
# The compatibility section's identifiers of the Windows versions, as
# Microsoft's manifest documentation lists them.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10 and 11",
}
# Where Windows looks for a system-aware declaration: an element of another
# namespace, or anywhere else, is ignored without a word, and the window is
# then scaled (and blurred) as an unaware one's.
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
WINDOWS_SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
DPI_AWARE_PATH = "{%s}application/{%s}windowsSettings/{%s}dpiAware" % (
    ASM_V3, ASM_V3, WINDOWS_SETTINGS_2005)
# The settings that change how Windows scales a window: dpiAware,
# dpiAwareness (Windows 10's per-monitor kinds, which override dpiAware)
# and gdiScaling; compared without regard to case, so a misspelt one counts.
DPI_SETTINGS = ("dpiaware", "dpiawareness", "gdiscaling")


class Pe:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        assert data[pe:pe + 4] == b"PE\0\0", "no PE signature"
        (self.machine, sections, self.timestamp, self.symbol_table, self.symbols,
         optional_size, _) = struct.unpack_from("<HHIIIHH", data, pe + 4)
        opt = pe + 24
        self.magic = struct.unpack_from("<H", data, opt)[0]
        self.subsystem = struct.unpack_from("<H", data, opt + 68)[0]
        if self.magic == 0x10B:
            self.image_base = struct.unpack_from("<I", data, opt + 28)[0]
        else:
            self.image_base = struct.unpack_from("<Q", data, opt + 24)[0]
        dirs = opt + (96 if self.magic == 0x10B else 112)
        self.dirs = [struct.unpack_from("<II", data, dirs + 8 * i) for i in range(16)]
        self.sections = []
        self.section_names = []
        self.section_flags = []
        self.section_headers = []  # file offset of each section's header
        self.code = []  # (rva, size, file offset) of the executable sections
        table = opt + optional_size
        strings = self.symbol_table + 18 * self.symbols
        for i in range(sections):
            name, vsize, vaddr, rsize, raddr = struct.unpack_from("<8sIIII", data, table + 40 * i)
            flags = struct.unpack_from("<I", data, table + 40 * i + 36)[0]
            self.sections.append((vaddr, max(vsize, rsize), raddr))
            self.section_flags.append(flags)
            self.section_headers.append(table + 40 * i)
            if flags & 0x20000000:  # IMAGE_SCN_MEM_EXECUTE
                self.code.append((vaddr, min(vsize, rsize), raddr))
            name = name.rstrip(b"\0").decode("ascii", "replace")
            # A name longer than 8 characters ("/4") is an offset into the
            # string table that follows the symbol table.
            if name.startswith("/") and self.symbol_table:
                start = strings + int(name[1:])
                name = data[start:data.index(b"\0", start)].decode("ascii", "replace")
            self.section_names.append(name)

    def offset(self, rva):
        for vaddr, size, raddr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rva - vaddr + raddr
        raise ValueError("RVA outside every section: %#x" % rva)

    def cstring(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        rva = self.dirs[1][0]
        names = []
        while True:
            entry = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if entry[3] == 0:
                return names
            names.append(self.cstring(entry[3]))
            rva += 20

    def named(self, at, bytes_):
        """The address an instruction's operand names: absolute in 32-bit
        code, relative to the end of the instruction in 64-bit code (where
        the operand is the instruction's last four bytes)."""
        if self.magic == 0x20B:
            return (at + 4 + struct.unpack_from("<i", bytes_)[0]) & 0xFFFFFFFF
        return (struct.unpack_from("<I", bytes_)[0] - self.image_base) & 0xFFFFFFFF

    def helper_stubs(self):
        """(descriptor, helper) RVAs of dlltool's helper stub of each
        delay-loaded DLL: it pushes the DLL's descriptor and calls the
        delay-load helper."""
        amd64 = self.magic == 0x20B
        stub = (rb"\x48\x89\xc2\x48\x8d\x0d(.{4})\xe8(.{4})" if amd64
                else rb"\x51\x52\x50\x68(.{4})\xe8(.{4})")
        found = set()
        for rva, length, raw in self.code:
            text = self.data[raw:raw + length]
            for m in re.finditer(stub, text, re.S):
                call_end = rva + m.end(2)
                helper = (call_end + struct.unpack_from("<i", m.group(2))[0]) & 0xFFFFFFFF
                found.add((self.named(rva + m.start(1), m.group(1)), helper))
        return found

    def import_slots(self):
        """{slot RVA: "dll!function"} of the imports bound at load time."""
        slots = {}
        entry_size = 8 if self.magic == 0x20B else 4
        ordinal_flag = 1 << (entry_size * 8 - 1)
        rva = self.dirs[1][0]
        while True:
            names_table, _, _, dll, table = struct.unpack_from("<IIIII", self.data, self.offset(rva))
            if dll == 0:
                return slots
            dll = self.cstring(dll).lower()
            while True:
                value = struct.unpack_from("<Q" if entry_size == 8 else "<I", self.data,
                                           self.offset(names_table))[0]
                if value == 0:
                    break
                name = "#%d" % (value & 0xFFFF) if value & ordinal_flag else self.cstring(value + 2)
                slots[table] = "%s!%s" % (dll, name)
                names_table += entry_size
                table += entry_size
            rva += 20

    def helper_calls(self, helper, length=0x400, callee_length=0x100):
        """The load-time imports that the code at `helper` names: in its
        first `length` bytes, and in the first `callee_length` bytes of each
        function it calls directly (an import thunk, "jmp *slot", counts as
        its slot alone). Without symbols the function's end is not known:
        the lengths cover the program's helper with room to spare."""
        slots = self.import_slots()

        def code_at(rva, size):
            for start, code_length, raw in self.code:
                if start <= rva < start + code_length:
                    size = min(size, start + code_length - rva)
                    return self.data[raw + rva - start:raw + rva - start + size]
            return b""

        def names_in(rva, text):
            return {slots[target] for i in range(len(text) - 3)
                    if (target := self.named(rva + i, text[i:i + 4])) in slots}

        body = code_at(helper, length)
        found = names_in(helper, body)
        for i in range(len(body) - 4):
            if body[i] == 0xE8:
                callee = (helper + i + 5 + struct.unpack_from("<i", body, i + 1)[0]) & 0xFFFFFFFF
                text = code_at(callee, callee_length)
                if text[:2] == b"\xff\x25":
                    text = text[:6]
                found |= names_in(callee, text)
        return found

    def delay_slots(self):
        """(DLL names, slot RVAs) of the delay imports, from the descriptors
        that the helper stubs hand over."""
        amd64 = self.magic == 0x20B
        size = 8 if amd64 else 4
        base = self.image_base
        names, slots = set(), set()
        for descriptor in {descriptor for descriptor, _ in self.helper_stubs()}:
            attributes, name, _, table, names_table = struct.unpack_from(
                "<IIIII", self.data, self.offset(descriptor))
            rvas = attributes & 1
            names.add(self.cstring(name if rvas else name - base).lower())
            table, names_table = (table, names_table) if rvas else (table - base, names_table - base)
            while struct.unpack_from("<Q" if amd64 else "<I", self.data, self.offset(names_table))[0]:
                slots.add(table)
                table += size
                names_table += size
        return names, slots

    def slot_sections(self):
        """Where the delay slots are: each section's name and whether it is
        mapped writable."""
        _, slots = self.delay_slots()
        where = set()
        for slot in slots:
            for (vaddr, size, _), name, flags in zip(self.sections, self.section_names,
                                                     self.section_flags):
                if vaddr <= slot < vaddr + size:
                    where.add("%s (%s)" % (name, "writable" if flags & 0x80000000 else "read-only"))
        return ", ".join(sorted(where)) or "no section"

    def delay_imports(self):
        """(DLL names, function count, faults) of the delay imports that
        MinGW's dlltool makes. The linker leaves the delay-import directory
        empty, so the descriptors are found through the helper stub of each
        DLL, which hands its descriptor to the delay-load helper. Each
        function has a slot in the descriptor's address table and a thunk
        that jumps through it; the slot first holds the address of the
        thunk's second half, which loads the slot's address and goes on to
        the stub. A fault is a slot that does not start at its thunk, or an
        instruction other than the thunk's that names a slot: a call through
        the slot instead of the thunk."""
        amd64 = self.magic == 0x20B
        base = self.image_base
        code = [(rva, self.data[raw:raw + length]) for rva, length, raw in self.code]

        named = self.named
        names, slots = self.delay_slots()
        faults, thunk_parts = [], set()
        load = b"\x48\x8d\x05" if amd64 else b"\xb8"
        for slot in sorted(slots):
            value = struct.unpack_from("<Q" if amd64 else "<I", self.data, self.offset(slot))[0]
            start = value - base
            try:
                at = self.offset(start)
            except ValueError:
                faults.append("slot %#x holds %#x" % (base + slot, value))
                continue
            operand = at + len(load)
            if (self.data[at:operand] != load or self.data[at - 6:at - 4] != b"\xff\x25"
                    or named(start + len(load), self.data[operand:operand + 4]) != slot
                    or named(start - 4, self.data[at - 4:at]) != slot):
                faults.append("slot %#x starts at no thunk" % (base + slot))
                continue
            thunk_parts.update({start - 4, start + len(load)})
        # An operand that names memory by its address: after a ModRM byte of
        # the form [disp32] (RIP-relative in 64-bit code), or after mov
        # eax's own absolute forms (a1, a3) in 32-bit code. Other bytes that
        # happen to spell a slot's address are not operands of that kind.
        def addresses_memory(i, text):
            return i > 0 and ((text[i - 1] & 0xC7) == 0x05 or
                              (not amd64 and text[i - 1] in (0xA1, 0xA3)))

        for rva, text in code:
            for i in range(len(text) - 3):
                if (rva + i not in thunk_parts and addresses_memory(i, text)
                        and named(rva + i, text[i:i + 4]) in slots):
                    faults.append("%#x names a slot" % (base + rva + i))
        return names, len(slots), faults

    def resources(self):
        """{type: {name: data}}; names are ints or upper-case strings."""
        base = self.offset(self.dirs[2][0])

        def entries(at):
            named, ids = struct.unpack_from("<HH", self.data, at + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", self.data, at + 16 + 8 * i)
                if name & 0x80000000:
                    s = base + (name & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, s)[0]
                    name = self.data[s + 2:s + 2 + 2 * length].decode("utf-16-le")
                yield name, target

        result = {}
        for type_id, type_dir in entries(base):
            for name, name_dir in entries(base + (type_dir & 0x7FFFFFFF)):
                for _, leaf in entries(base + (name_dir & 0x7FFFFFFF)):
                    rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(rva)
                    result.setdefault(type_id, {})[name] = self.data[start:start + size]
        return result


def version_of(block):
    at = block.index(struct.pack("<I", 0xFEEF04BD))
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", block, at + 8)
    split = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    return split(file_ms, file_ls), split(product_ms, product_ls)


def version_strings(block):
    """{name: text} of the StringFileInfo tables of a version record: a tree
    of nodes, each its length, its value's length, its type (1: text), a
    UTF-16 key, then (aligned to 4 bytes) its value and its children."""
    found = {}

    def node(at, end, parents):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        stop = min(at + length, end)
        key_end = at + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[at + 6:key_end].decode("utf-16-le")
        value = (key_end + 2 + 3) & ~3
        size = value_length * 2 if kind == 1 else value_length
        if kind == 1 and parents[:1] == ["StringFileInfo"] and len(parents) == 2:
            found[key] = block[value:value + size].decode("utf-16-le").rstrip("\0")
        child = (value + size + 3) & ~3
        while child + 6 <= stop:
            child_length = struct.unpack_from("<H", block, child)[0]
            if child_length == 0:
                break
            node(child, stop, parents + [key] if parents or key != "VS_VERSION_INFO" else [])
            child = (child + child_length + 3) & ~3

    node(0, len(block), [])
    return found


def manifest_problems(manifests, dpi_aware=False):
    """What is wrong with the manifests (type RT_MANIFEST): there must be one,
    resource 1, the one the loader reads for a process, asking for the
    caller's rights, naming Vista to 11, with no dependency on common
    controls 6 (whose visual styles would change how the buttons look), and
    declaring system DPI awareness where `dpi_aware` (the window then lays
    itself out at the system's DPI) and nothing about DPI otherwise
    (Windows then scales the window as a whole)."""
    if list(manifests) != [1]:
        return ["manifest resources %s, expected [1]" % sorted(manifests, key=str)]
    root = ElementTree.fromstring(manifests[1])
    local = lambda name: name.rsplit("}", 1)[-1]
    elements = list(root.iter())
    problems = []
    levels = [e.get("level") for e in elements if local(e.tag) == "requestedExecutionLevel"]
    if levels != ["asInvoker"]:
        problems.append("execution levels %s, expected asInvoker" % levels)
    systems = sorted(e.get("Id", "").lower() for e in elements if local(e.tag) == "supportedOS")
    if systems != sorted(SUPPORTED_OS):
        problems.append("supportedOS %s, expected Vista to 11" % systems)
    dpi = [e for e in elements if local(e.tag).lower() in DPI_SETTINGS]
    if dpi_aware:
        placed = root.findall(DPI_AWARE_PATH)
        if len(dpi) != 1 or len(placed) != 1 or placed[0] is not dpi[0]:
            problems.append("DPI settings %s, expected dpiAware alone, in %s" % (
                [e.tag for e in dpi], DPI_AWARE_PATH))
        elif (placed[0].text or "").strip().lower() != "true":
            problems.append("dpiAware %r, expected true" % placed[0].text)
    elif dpi:
        problems.append("declares %s" % ", ".join(local(e.tag) for e in dpi))
    controls = [e.get("name") for e in elements if local(e.tag) == "assemblyIdentity"
                and e.get("name", "").lower() == "microsoft.windows.common-controls"]
    if controls:
        problems.append("depends on common controls 6")
    return problems


def dll_names(data):
    """Every DLL name in the file, ANSI or UTF-16: the static imports, the
    delay imports (loaded by name on first use) and any other name handed to
    LoadLibrary or GetModuleHandle."""
    ansi = re.findall(rb"[A-Za-z0-9_.-]+\.dll", data, re.I)
    wide = re.findall(rb"(?:[A-Za-z0-9_.-]\0)+\.\0[dD]\0[lL]\0[lL]\0", data)
    return {n.decode("ascii").lower() for n in ansi} | {
        n.decode("utf-16-le").lower() for n in wide}


def holds(data, text):
    """Whether the bytes hold the text, in ANSI/UTF-8 or in UTF-16."""
    return text.encode() in data or text.encode("utf-16-le") in data


def dll_list(text):
    return {name.strip().lower() + ("" if name.strip().lower().endswith(".dll") else ".dll")
            for name in text.split(",") if name.strip()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--machine", choices=MACHINES, default="i386")
    parser.add_argument("--delay-imports", required=True, type=dll_list,
                        help="the DLLs the exe may load on first use, comma-separated")
    parser.add_argument("--original-filename", required=True,
                        help="the version record's OriginalFilename")
    parser.add_argument("--description", required=True,
                        help="text that the version record's FileDescription holds")
    parser.add_argument("--banner", action="store_true", help="the exe embeds the banner PNG")
    parser.add_argument("--dpi-aware", action="store_true",
                        help="the manifest declares the exe system DPI aware")
    parser.add_argument("--build-path", action="append", default=[],
                        help="a folder of the build machine that the exe must not name")
    options = parser.parse_args()
    machine = options.machine
    data = open(options.exe, "rb").read()
    pe = Pe(data)
    failures = []
    checks = []

    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what)
        checks.append(what)
        if not ok:
            failures.append(what)

    check((pe.machine, pe.magic) == MACHINES[machine], "%s PE image (PE32 for i386)" % machine)
    check(pe.subsystem == 2, "Windows GUI subsystem")
    imports = sorted(name.lower() for name in pe.imports())
    check(REQUIRED_AT_LOAD_TIME in imports and set(imports) <= LOAD_TIME_IMPORTS,
          "imports at load time %s, and at most %s: %s" % (
              REQUIRED_AT_LOAD_TIME, ", ".join(sorted(LOAD_TIME_IMPORTS)), ", ".join(imports)))
    # The restriction of platform/dll_search.cpp: SetDefaultDllDirectories
    # looked up by name (Windows 7 without KB2533623 lacks it), and
    # SetDllDirectoryW where it is missing. An exe that never restricts the
    # search names neither.
    calls = set(pe.import_slots().values())
    restricts = ("kernel32.dll!SetDllDirectoryW" in calls and "kernel32.dll!GetProcAddress" in calls
                 and b"SetDefaultDllDirectories\0" in data)
    check(restricts, "restricts the DLL search: looks up SetDefaultDllDirectories, imports "
          "SetDllDirectoryW: %s" % ("yes" if restricts else "no"))
    delayed, functions, faults = pe.delay_imports()
    allowed = options.delay_imports
    check(delayed <= allowed, "loads on first use only DLLs among %s: %s (%d functions)" % (
        ", ".join(sorted(allowed)), ", ".join(sorted(delayed)) or "none", functions))
    check(not faults, "calls delay-loaded functions through their thunks only: %s" % (
        ", ".join(faults[:6]) + (", ..." if len(faults) > 6 else "") if faults else "yes"))
    # The delay slots may be read-only (binutils 2.44 and later map .idata
    # so): the helper must unprotect the one it writes, and it loads each DLL
    # from the system folder. MinGW-w64's own helper does neither. An exe
    # that calls into no delay-loaded DLL has no helper stub at all.
    helpers = {helper for _, helper in pe.helper_stubs()}
    uses = pe.helper_calls(next(iter(helpers))) if len(helpers) == 1 else set()
    wanted = {"kernel32.dll!LoadLibraryExA", "kernel32.dll!VirtualProtect"}
    check((len(helpers) == 1 and wanted <= uses) or not (delayed or helpers),
          "%s delay-load helper that loads with LoadLibraryExA and writes the slot "
          "between VirtualProtect calls: %d helper(s), it calls %s" % (
              "one" if delayed else "no delay import, so no", len(helpers),
              ", ".join(sorted(u.split("!")[1] for u in uses)) or "nothing known"))
    print("info the delay slots lie in %s" % pe.slot_sections())
    others = sorted(dll_names(data) - SYSTEM_DLLS - LOOKED_UP_ONLY)
    check(not others, "names no DLL but known ones: %s" % (", ".join(others) or "none other"))
    resources = pe.resources()
    check("DEFAULT_ICON" in resources.get(RT_GROUP_ICON, {}), "group icon DEFAULT_ICON")
    group = resources.get(RT_GROUP_ICON, {}).get("DEFAULT_ICON", b"\0" * 6)
    count = struct.unpack_from("<H", group, 4)[0]
    sizes = sorted(group[6 + 14 * i] for i in range(count))
    check(sizes == [16, 32, 48], "icon images of 16, 32 and 48 px: %s" % sizes)
    colours = {group[6 + 14 * i + 2] for i in range(count)}
    bits = {struct.unpack_from("<H", group, 6 + 14 * i + 6)[0] for i in range(count)}
    check(colours == {16} or bits == {4}, "16-colour icon images")
    if options.banner:
        banner = resources.get(RT_RCDATA, {}).get("BANNER", b"")
        check(banner[:8] == b"\x89PNG\r\n\x1a\n", "banner PNG embedded")
    blocks = list(resources.get(RT_VERSION, {}).values())
    versions = [version_of(block) for block in blocks]
    check(versions == [((1, 0, 0, 0), (1, 0, 0, 0))], "file and product version 1.0.0.0")
    strings = version_strings(blocks[0]) if len(blocks) == 1 else {}
    name = strings.get("OriginalFilename")
    check(name == options.original_filename,
          "OriginalFilename %s: %s" % (options.original_filename, name))
    description = strings.get("FileDescription")
    check(description is not None and options.description in description,
          "FileDescription holds %s: %s" % (options.description, description))
    problems = manifest_problems(resources.get(RT_MANIFEST, {}), options.dpi_aware)
    check(not problems, "manifest: as invoker, Vista to 11, %s, classic controls: %s" % (
        "system DPI aware" if options.dpi_aware else "not DPI aware", "; ".join(problems) or "yes"))
    # The programs are built without exceptions; a library call that can
    # throw (string_view::substr, say) links libstdc++'s whole exception and
    # demangling machinery back in, a third of an exe, with its verbose
    # terminate handler's text.
    throws = b"terminate called after throwing" in data
    check(not throws, "no C++ exception machinery linked in: %s" % ("it is" if throws else "none"))
    check(pe.timestamp == 0, "no time stamp in the PE header: %#x" % pe.timestamp)
    check(pe.symbols == 0, "no symbol table: %d symbols" % pe.symbols)
    debug = [n for n in pe.section_names if n.startswith(".debug")]
    check(not debug, "no debug sections: %s" % (", ".join(debug) or "none"))
    named = [p for p in options.build_path if holds(data, p)]
    check(not named, "names no folder of the build machine: %s" % (", ".join(named) or "none"))
    print("release: %d passed, %d failed" % (len(checks) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
