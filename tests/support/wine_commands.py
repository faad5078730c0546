"""Windows programs run from a test script, under the Wine that
scripts/wine/env sets up (its environment comes in as `env`)."""
import subprocess
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
TIMEOUT = 60  # seconds for any one Wine command


def windows_path(path):
    """A Linux path as Wine names it: on drive Z:, the whole file system."""
    return "Z:" + str(path).replace("/", "\\")


def run(args, env):
    """(exit code, output) of a program."""
    # Output goes to a file, not a pipe: Wine's server and background services
    # inherit the handles and would hold a pipe open after the command ends.
    with tempfile.TemporaryFile() as out:
        code = subprocess.run([str(a) for a in args], env=env, timeout=TIMEOUT,
                              stdin=subprocess.DEVNULL, stdout=out, stderr=out).returncode
        out.seek(0)
        return code, out.read().decode(errors="replace")


def wine(env, *args):
    """(exit code, output) of a Windows program, through scripts/wine/exec."""
    return run([REPO / "scripts" / "wine" / "exec", *args], env)
