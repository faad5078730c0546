#!/usr/bin/env python3
"""The documents (README.md and docs/*.md) name only what is there:

- links and images: the file exists in the tree, and an anchor is a heading
  of the file it points into, as GitHub makes heading anchors;
- paths written as code (`scripts/setup`, `tests/release/check_exe.py`) and
  the project's commands in code blocks: files or folders git tracks, or,
  under a folder git ignores, one of the build outputs of BUILD_OUTPUTS
  (any other is an error); bare file names of sources (`check_exe.py`) the
  name of a tracked file;
- VORLANE_* and BENCH_* names: read by the scripts, CMake files or tests;
- every other name written as code (an identifier, `Result::Usage`, a
  command, a test) and every --flag, in code or in a code block: written
  in a tracked file that is not a document (this one left out), or the name
  of a test;
- test names, where the text calls something a test or case or hands it to
  ctest's -R and -E: what add_test and the helpers (vorlane_test,
  vorlane_e2e_suite) make of the CMake files, GoogleTest suites included;
- testing.md's list of what the tests cover names every folder of tests/,
  every GoogleTest program and every test script that a CMake file of
  tests/ runs; the README's row of platform/ names every header there;
- releasing.md's table of dist/ lists the files of scripts/dist/archive.py.

A wrong sentence is still for review: this catches a rename.

Usage: check_docs.py REPO
"""
import fnmatch
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

SOURCE_SUFFIXES = (".py", ".sh", ".cpp", ".h", ".cmake", ".rc", ".dfa")
# What the scripts and CMake make in the folders git ignores, as the
# documents may name it (fnmatch patterns). A path there that matches none
# is a mistake, or a new output to add here.
BUILD_OUTPUTS = [
    "build", "build/vorlane.exe", "build/vorlane-backup.exe", "build/test.running",
    "build/wine", "build/wine/run-*", "build-release", "build-tests-win32", "build-tests-win64",
    "build-tests-win*/tests/e2e/e2e32-wine", "build-tests-win*/tests/e2e/backup-shots",
    "dist", ".deps", ".deps/libpng", ".deps/download", ".deps/apt-*", ".deps/vm32",
]
# A name written as code: an identifier, maybe with :: or . parts
# (Result::Usage, app_tests.DelayLoad), or a command's name (in-debian).
NAME = r"[A-Za-z_][\w\-]*(?:(?:::|\.)[A-Za-z_][\w\-]*)*"
FLAG = r"(?<![\w\-])--[a-z][a-z0-9\-]*"


def tracked_files(root):
    listed = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], check=True,
                            capture_output=True).stdout.decode().split("\0")
    return {name for name in listed if name}


def ignored(root, path):
    return subprocess.run(["git", "-C", str(root), "check-ignore", "-q", "--no-index", path],
                          stderr=subprocess.DEVNULL).returncode == 0


def ignored_folder(root, name):
    """Whether git ignores the top-level folder NAME, made yet or not (a
    pattern of folders only, /build/, is asked about a path inside it)."""
    return ignored(root, name) or ignored(root, name + "/x")


def strip_code_blocks(text):
    """The text with fenced blocks blanked (line numbers kept), and the blocks."""
    out, blocks, inside = [], [], False
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            inside = not inside
            out.append("")
            continue
        if inside:
            blocks.append((number, line))
            out.append("")
        else:
            out.append(line)
    return out, blocks


def github_anchors(text):
    """The anchors GitHub gives the headings of a Markdown text: the heading's
    text without its markup, lower-cased, with every character that is not a
    letter, digit, blank, hyphen or underscore dropped and blanks made
    hyphens; a repeated anchor gets -1, -2..."""
    lines, _ = strip_code_blocks(text)
    seen, anchors = {}, set()
    for line in lines:
        match = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
        if not match:
            continue
        title = match.group(1)
        title = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", title)  # links keep their text
        title = re.sub(r"<[^>]+>", "", title)
        title = title.replace("`", "").replace("*", "")
        slug = re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        anchors.add(slug if count == 0 else f"{slug}-{count}")
    return anchors


def cmake_test_names(root, files):
    """Test names as the CMake files make them, and GoogleTest suite names."""
    names, suites = set(), set()
    for name in sorted(files):
        if not (name.endswith("CMakeLists.txt") or name.endswith(".cmake")):
            continue
        text = (root / name).read_text(encoding="utf-8")
        text = re.sub(r"#[^\n]*", "", text)
        loops = {}
        for match in re.finditer(r"foreach\((\w+)\s+([^)]*)\)(.*?)endforeach\(\)", text, re.S):
            values = [v for v in match.group(2).split() if "$" not in v]
            loops[match.span(3)] = (match.group(1), values)
        e2e_locales = ["zh_CN.UTF-8", "en_US.UTF-8"]
        for match in re.finditer(r"add_test\(NAME\s+(\S+)", text):
            test = match.group(1)
            expanded = [test]
            for (start, end), (var, values) in loops.items():
                if start <= match.start() < end and "${" + var + "}" in test and values:
                    expanded = [t.replace("${" + var + "}", v) for t in expanded for v in values]
            names.update(t for t in expanded if "${" not in t)
        for match in re.finditer(r"^\s*vorlane_e2e_suite\((\w+)", text, re.M):
            names.update(f"{match.group(1)}_{locale}" for locale in e2e_locales)
        for match in re.finditer(r"^\s*vorlane_test\((\w+)", text, re.M):
            program = match.group(1)
            names.add(program)
            folder = (root / name).parent
            for source in folder.glob("*.cpp"):
                for suite, case in re.findall(r"\bTEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)",
                                              source.read_text(encoding="utf-8")):
                    suites.add(suite)
                    names.add(f"{program}.{suite}.{case}")
    return names, suites


def environment_names(root, files):
    """VORLANE_* and BENCH_* names in the scripts, CMake files and tests."""
    found = set()
    for name in files:
        if name.endswith(".md") or not (name.startswith(("scripts/", "tests/", "cmake/", ".ci/"))
                                        or name.endswith("CMakeLists.txt")):
            continue
        try:
            text = (root / name).read_text(encoding="utf-8")
        except (UnicodeDecodeError, FileNotFoundError, IsADirectoryError):
            continue
        found.update(re.findall(r"\b(?:VORLANE|BENCH)_[A-Z0-9][A-Z0-9_]*", text))
    return found


def code_text(root, files, documents):
    """The text of every tracked file that is not a document, where names
    must occur: of this checker only its code (its docstring and comments
    name what it checks, as examples)."""
    texts = []
    for name in sorted(files):
        if name in documents:
            continue
        try:
            text = (root / name).read_text(encoding="utf-8")
        except (UnicodeDecodeError, FileNotFoundError, IsADirectoryError):
            continue
        if name == "tests/docs/check_docs.py":
            text = re.sub(r'^""".*?"""', "", text, flags=re.S)
            text = re.sub(r"(?m)^\s*#.*$", "", text)
        texts.append(text)
    return "\n".join(texts)


def occurs(text, name):
    return re.search(r"(?<![\w\-])" + re.escape(name) + r"(?![\w\-])", text) is not None


def section(text, heading):
    """The lines of a Markdown text under a heading, up to the next of its
    level, and the line number of the heading."""
    lines = text.splitlines()
    level = len(heading) - len(heading.lstrip("#"))
    for index, line in enumerate(lines):
        if line.strip() == heading:
            end = next((i for i in range(index + 1, len(lines))
                        if re.match(r"^#{1,%d}\s" % level, lines[i])), len(lines))
            return "\n".join(lines[index:end]), index + 1
    return None, 0


def coverage_problems(root, files):
    """testing.md's list of what the tests cover names every folder of tests/
    (as `X/` or tests/X), every GoogleTest program (vorlane_test) and every
    test script of tests/ that a CMake file there names."""
    doc, heading = "docs/testing.md", "## What the tests cover"
    text, number = section((root / doc).read_text(encoding="utf-8"), heading)
    if text is None:
        return [f"{doc}: no heading {heading!r}"]
    spans = set(re.findall(r"`([^`]+)`", text))
    words = {w.rstrip("/") for span in spans for w in span.split()}
    problems = []
    folders = sorted({f.split("/")[1] for f in files if f.startswith("tests/") and f.count("/") >= 2})
    for folder in folders:
        if not ({folder, f"tests/{folder}"} & words):
            problems.append(f"{doc}:{number}: what the tests cover does not name the folder tests/{folder}/")
    cmake = {f: (root / f).read_text(encoding="utf-8") for f in files
             if f.startswith("tests/") and f.endswith("CMakeLists.txt")}
    programs = sorted({m for t in cmake.values() for m in re.findall(r"^\s*vorlane_test\((\w+)", t, re.M)})
    scripts = sorted(f for f in files if f.startswith("tests/") and f.endswith((".py", ".sh")))
    named_scripts = [f for f in scripts
                     if any(re.search(r"[/{}\s]" + re.escape(Path(f).name) + r"\b", t) for t in cmake.values())]
    for program in programs:
        if program not in words:
            problems.append(f"{doc}:{number}: what the tests cover does not name the test program {program}")
    for script in named_scripts:
        if not ({script, script.removeprefix("tests/"), Path(script).name} & words
                or any(w.endswith("/" + Path(script).name) for w in words)):
            problems.append(f"{doc}:{number}: what the tests cover does not name {script}")
    return problems


def platform_row_problems(root, files):
    """The README's row of platform/ names every header there."""
    lines = (root / "README.md").read_text(encoding="utf-8").splitlines()
    row = next(((i + 1, l) for i, l in enumerate(lines) if l.startswith("| `platform/` |")), None)
    if row is None:
        return ["README.md: no row for `platform/` in the table of folders"]
    number, line = row
    spans = {w for span in re.findall(r"`([^`]+)`", line) for w in span.split()}
    return [f"README.md:{number}: the row of platform/ does not name {Path(h).name}"
            for h in sorted(files) if re.fullmatch(r"platform/[^/]+\.h", h)
            and not ({h, Path(h).name} & spans)]


def decided_numbers_problems(root, documents, code):
    """A number written after a name as code, `NAME` (N), is the one the file
    that decides it holds: ${NAME:-N} in a script, NAME = N in code."""
    problems = []
    for doc in documents:
        lines, _ = strip_code_blocks((root / doc).read_text(encoding="utf-8"))
        for number, line in enumerate(lines, 1):
            for name, written in re.findall(r"`([A-Za-z_]\w*)`\s+\((\d[\d,]*)", line):
                value = int(written.replace(",", ""))
                decided = re.findall(r"\$\{" + name + r":-(\d+)\}", code)
                decided += re.findall(r"(?<![\w])" + name + r"\s*=\s*(\d+)\b", code)
                if not decided:
                    problems.append(f"{doc}:{number}: {name} ({written}): no file decides {name}")
                elif any(int(d) != value for d in decided):
                    problems.append(f"{doc}:{number}: {name} ({written}): the tree sets it to"
                                    f" {', '.join(sorted(set(decided)))}")
    return problems


def layout(line):
    """A line of the bench's output as its layout: every number N, blanks
    one, and what names the machine and the build measured left out."""
    line = re.sub(r"^(Vorlane against its floor) \(.*\)$", r"\1 (MACHINE)", line)
    line = re.sub(r"^(size: stripped 32-bit exes; everything else:) .*$", r"\1 BUILD", line)
    return re.sub(r"\s+", " ", re.sub(r"\d+(?:\.\d+)?", "N", line)).strip()


def bench_example_problems(root):
    """performance.md's example of what scripts/bench prints has the layout
    that scripts/lib/bench_report.py prints, with the lines of bench_parse in
    the form bench/parse.cpp prints them: the same lines, tables, columns and
    bench: keys, in the same order."""
    doc = "docs/performance.md"
    text = (root / doc).read_text(encoding="utf-8").splitlines()
    # The first code block whose paragraph before it says it is an example.
    start = end = None
    fences = [i for i, l in enumerate(text) if l.lstrip().startswith("```")]
    for opening, closing in zip(fences[::2], fences[1::2]):
        last = opening
        while last > 0 and not text[last - 1].strip():
            last -= 1
        before = last
        while before > 0 and text[before - 1].strip():
            before -= 1
        if re.search(r"\bexample\b", " ".join(text[before:last]), re.I):
            start, end = opening, closing
            break
    if start is None:
        return [f"{doc}: no example of scripts/bench's output (a code block after a paragraph"
                " that says it is an example)"]
    example = text[start + 1:end]
    if example and example[0].startswith("$ "):
        example = example[1:]
    # The form of bench_parse's lines, from its printf.
    source = (root / "bench" / "parse.cpp").read_text(encoding="utf-8")
    match = re.search(r'printf\(((?:\s*"[^"]*")+)', source)
    form = "".join(re.findall(r'"([^"]*)"', match.group(1))).replace("\\n", "")
    parse = "".join(re.sub(r"%[-.\d]*[a-z]+", "1", form.replace("%s", figure, 1)) + "\n"
                    for figure in ("parse", "same_tree", "parse", "same_tree"))
    results = ("start exe=vorlane.exe runs=20 median_ms=1.0 min_ms=1.0 max_ms=1.0 peak_ws_kb=1\n"
               "start exe=floor_window.exe runs=20 median_ms=1.0 min_ms=1.0 max_ms=1.0 peak_ws_kb=1\n"
               "start exe=vorlane-backup.exe runs=20 median_ms=1.0 min_ms=1.0 max_ms=1.0 peak_ws_kb=1\n"
               "idle exe=vorlane.exe copies=3 seconds=10 median_cpu_ms=1 max_cpu_ms=1 peak_ws_kb=1\n"
               "idle exe=floor_window.exe copies=3 seconds=10 median_cpu_ms=1 max_cpu_ms=1 peak_ws_kb=1\n"
               "paint window=vorlane repaints=1 rounds=1 median_us=1.0 min_us=1.0 max_us=1.0 objects_per_repaint=1\n"
               "paint window=floor repaints=1 rounds=1 median_us=1.0 min_us=1.0 max_us=1.0 objects_per_repaint=0\n"
               "install installs=1 median_us=1.0 min_us=1.0 max_us=1.0 files_exact=1\n")
    with tempfile.TemporaryDirectory() as scratch:
        (Path(scratch) / "results").write_text(results)
        (Path(scratch) / "parse").write_text(parse)
        printed = subprocess.run(
            [sys.executable, str(root / "scripts" / "lib" / "bench_report.py"), f"{scratch}/results",
             "1024", "1024", "a build", "a machine", "1024", f"{scratch}/parse"],
            capture_output=True, text=True)
    if printed.returncode != 0:
        return [f"scripts/lib/bench_report.py failed: {printed.stderr.strip()}"]
    wanted = [layout(l) for l in printed.stdout.splitlines()]
    got = [layout(l) for l in example]
    for index, (w, g) in enumerate(zip(wanted, got)):
        if w != g:
            return [f"{doc}:{start + 2 + index}: the example's line is laid out as {g!r};"
                    f" scripts/bench prints {w!r}"]
    if len(wanted) != len(got):
        return [f"{doc}:{start + 2}: the example has {len(got)} lines; scripts/bench prints {len(wanted)}"]
    return []


def dist_table_problems(root):
    """releasing.md's table of dist/ names the files of scripts/dist/archive.py's
    FILES and its zip, in that order, each once."""
    sys.path.insert(0, str(root / "scripts" / "dist"))
    import archive
    release_files = [*archive.FILES, archive.ZIP]
    doc = "docs/releasing.md"
    lines = (root / doc).read_text(encoding="utf-8").splitlines()
    named, number = [], 0
    for index, line in enumerate(lines):
        if re.match(r"^\|\s*File\s*\|", line):
            number = index + 1
            for row in lines[index + 2:]:
                if not row.startswith("|"):
                    break
                named += re.findall(r"`([^`]+)`", row.split("|")[1])
            break
    if not number:
        return [f"{doc}: no table of dist/'s files (a | File | header)"]
    if named != release_files:
        return [f"{doc}:{number}: the table of dist/ names {', '.join(named)};"
                f" scripts/dist/archive.py lists {', '.join(release_files)}"]
    return []


def main():
    root = Path(sys.argv[1]).resolve()
    files = tracked_files(root)
    folders = {str(Path(f).parent) for f in files}
    folders |= {str(p) for f in files for p in Path(f).parents}
    basenames = {Path(f).name for f in files}
    tests, suites = cmake_test_names(root, files)
    env_names = environment_names(root, files)
    top_level = {f.split("/")[0] for f in files if "/" in f}
    documents = ["README.md"] + sorted(f for f in files if re.fullmatch(r"docs/[^/]+\.md", f))
    anchors = {doc: github_anchors((root / doc).read_text(encoding="utf-8")) for doc in documents}
    code = code_text(root, files, documents)
    problems = []
    checked = {"links": 0, "paths": 0, "names": 0, "tests": 0, "words": 0}

    def tracked(path):
        path = path.rstrip("/")
        return path in files or path in folders

    def check_path(doc, number, path, why):
        checked["paths"] += 1
        if tracked(path) or ("*" in path and any(fnmatch.fnmatchcase(f, path) for f in files)):
            return
        if ignored_folder(root, path.split("/")[0]) or ignored(root, path):
            if not any(fnmatch.fnmatchcase(path.rstrip("/"), p) for p in BUILD_OUTPUTS):
                problems.append(f"{doc}:{number}: {why} {path} is in a folder git ignores and"
                                " is no build output that this check knows (BUILD_OUTPUTS)")
            return
        problems.append(f"{doc}:{number}: {why} {path} is not in the tree")

    def check_word(doc, number, word, why):
        checked["words"] += 1
        if not (occurs(code, word) or test_known(word)):
            problems.append(f"{doc}:{number}: {why} {word} is written in no file of the tree"
                            " but documents")

    def test_known(name):
        """A name, a GoogleTest suite, a program whose tests carry its name,
        or a pattern (X*, ^X) that some test name matches."""
        anchored = name.startswith("^")
        name = name.lstrip("^")
        if name.endswith("*") or anchored:
            prefix = name.rstrip("*")
            return any(t.startswith(prefix) for t in tests)
        return (name in tests or name in suites
                or any(t.startswith(name + ".") or t.startswith(name + "_") for t in tests))

    for doc in documents:
        text = (root / doc).read_text(encoding="utf-8")
        lines, blocks = strip_code_blocks(text)
        for number, line in enumerate(lines, 1):
            for target in re.findall(r"\]\(([^)\s]+)\)", line):
                if re.match(r"[a-z]+:", target):
                    continue
                checked["links"] += 1
                file_part, _, anchor = target.partition("#")
                linked = doc if not file_part else str(
                    Path(os.path.normpath(Path(doc).parent / file_part)))
                if file_part and not tracked(linked):
                    problems.append(f"{doc}:{number}: the link {target} names no file in the tree")
                    continue
                if anchor:
                    if linked not in anchors and linked.endswith(".md"):
                        anchors[linked] = github_anchors((root / linked).read_text(encoding="utf-8"))
                    if anchor not in anchors.get(linked, set()):
                        problems.append(f"{doc}:{number}: the link {target}: {linked} has no heading #{anchor}")
            for span in re.findall(r"`([^`]+)`", line):
                word = span.split()[0] if span.split() else ""
                first = word.split("/")[0]
                if re.fullmatch(r"[\w.\-]+(/[\w.\-*]*)+", word) and (
                        first in top_level or ignored_folder(root, first)):
                    check_path(doc, number, word, "the path")
                elif re.fullmatch(r"[\w\-]+\.[a-z]+", word) and word.endswith(SOURCE_SUFFIXES):
                    if word not in basenames:
                        problems.append(f"{doc}:{number}: no file of the tree is named {word}")
                elif (len(span.split()) == 1 and re.fullmatch(NAME, word)
                      and not re.fullmatch(r"[\w\-]+\.[A-Za-z0-9]+", word)
                      and not re.match(r"(?:VORLANE|BENCH)_", word)):
                    check_word(doc, number, word, "the name")
                elif len(span.split()) == 1 and re.fullmatch(r"[\w.]+\*", word):
                    if re.match(r"(?:VORLANE|BENCH)_", word):
                        if not any(n.startswith(word.rstrip("*")) for n in env_names):
                            problems.append(f"{doc}:{number}: nothing reads a name {word}")
                    elif not test_known(word):
                        problems.append(f"{doc}:{number}: no test name begins {word.rstrip('*')}")
                for flag in re.findall(FLAG, span):
                    check_word(doc, number, flag, "the flag")
            for name in re.findall(r"\b(?:VORLANE|BENCH)_[A-Z0-9][A-Z0-9_]*", line):
                checked["names"] += 1
                if name not in env_names:
                    problems.append(f"{doc}:{number}: nothing reads {name}")
            # Test names: "the `X` test(s)/case(s)", "test `X`", and -R/-E's patterns.
            named = re.findall(r"`([\w.*^]+)`\s+(?:tests?|cases?|suites?)\b", line)
            named += re.findall(r"\b(?:test|tests|case)\s+`([\w.*^]+)`", line)
            named += re.findall(r"(?:^|\s)-[RE]\s+'?([\w.*^]+)'?", line)
            # and the test programs, named as such.
            named += re.findall(r"`(\w+_tests)`", line)
            for name in named:
                if name in ("REGEX", "X") or name.isupper():
                    continue
                checked["tests"] += 1
                if not test_known(name):
                    problems.append(f"{doc}:{number}: no test is named {name}")
        for number, line in blocks:
            for word in re.findall(r"(?:^|\s)((?:scripts|tests)/[\w./\-]+)", line):
                check_path(doc, number, word, "the command")
            for flag in re.findall(FLAG, line):
                check_word(doc, number, flag, "the flag")
    problems += dist_table_problems(root)
    problems += decided_numbers_problems(root, documents, code)
    problems += bench_example_problems(root)
    problems += coverage_problems(root, files)
    problems += platform_row_problems(root, files)
    for problem in problems:
        print(f"FAIL {problem}")
    print(f"{'FAIL' if problems else 'ok  '} {len(documents)} documents:"
          f" {checked['links']} links, {checked['paths']} paths, {checked['names']} VORLANE_/BENCH_ names,"
          f" {checked['tests']} test names and {checked['words']} other names and flags checked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
