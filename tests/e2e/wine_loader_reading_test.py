#!/usr/bin/env python3
"""How wine_loader_check.py reads the processes it has listed, when some of
them end between the listing and the reading, as the short-lived half of
Wine's CreateProcess (a fork of the parent that execs nothing and exits)
does. Runs without Wine."""

import os
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import wine_loader_check as check  # noqa: E402

# No process can have this id: the kernel hands out ids below pid_max.
NO_SUCH_PROCESS = int(Path("/proc/sys/kernel/pid_max").read_text())
LOADER = os.path.realpath(sys.executable)  # this process stands in for a Wine process


class ReadingTest(unittest.TestCase):
    def setUp(self):
        self.me = os.getpid()
        self.my_command = Path("/proc/self/cmdline").read_bytes().replace(b"\0", b" ").decode().strip()

    def test_a_process_gone_since_the_listing_is_skipped_and_the_rest_read(self):
        processes = {NO_SUCH_PROCESS: "C:\\windows\\system32\\cmd.exe /c C:\\probe.exe hold x",
                     self.me: self.my_command}
        read = check.read_processes(processes, LOADER)
        self.assertEqual(list(read), [self.me])
        self.assertEqual(read[self.me].personality,
                         int(Path("/proc/self/personality").read_text(), 16))

    def test_a_reaped_child_is_gone(self):
        # Alive, the child would be read: it runs the stand-in loader with
        # the command line listed.
        child = subprocess.Popen([LOADER, "-c", "pass"])
        child.wait()
        self.assertEqual(check.read_processes({child.pid: f"{LOADER} -c pass"}, LOADER), {})

    def test_an_id_taken_by_another_program_since_the_listing_is_not_read_as_the_listed_one(self):
        # The id now names this Python process, whose command line is not the
        # one listed; a process whose program is not the loader is not read.
        self.assertEqual(check.read_processes({self.me: "C:\\probe.exe hold x"}, LOADER), {})
        self.assertEqual(check.read_processes({self.me: self.my_command}, "/bin/false"), {})

    def test_the_programs_the_check_needs_must_have_been_read(self):
        cases = [
            ({"c:\\probe.exe hold x", "C:\\windows\\system32\\cmd.exe /c C:\\probe.exe hold x"}, []),
            ({"C:\\windows\\system32\\cmd.exe /c C:\\probe.exe hold x"}, ["the probe"]),
            ({"c:\\probe.exe hold x"}, ["cmd.exe"]),
            (set(), ["cmd.exe", "the probe"]),
        ]
        for commands, missing in cases:
            with self.subTest(commands=commands):
                self.assertEqual(check.missing_programs(commands), missing)


if __name__ == "__main__":
    unittest.main()
