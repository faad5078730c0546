#!/usr/bin/env bash
# scripts/release keeps what it makes from a commit with that commit: two
# releases into one work folder, of a commit whose screen width is 1920 and
# then of one whose width is 1280, write guides that say 1920 and then 1280.
# In a scratch repository holding the project's files, whose set-up does
# nothing and whose build writes stand-in exes (the guide and the summary
# do not depend on the exe's bytes).
# Usage: release_derived.sh REPO
set -uo pipefail
repo="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
copy="$scratch/repo"
mkdir -p "$copy"
(cd "$repo" && git ls-files -z --cached --others --exclude-standard |
  xargs -0 cp --parents -t "$copy" 2>/dev/null) || true
printf '#!/bin/sh\nexit 0\n' >"$copy/scripts/setup"
printf '#!/bin/sh\nb="$(dirname "$0")/../build"\nmkdir -p "$b"\nfor e in vorlane vorlane-backup; do echo stand-in >"$b/$e.exe"; done\n' \
  >"$copy/scripts/build"
# The release reads the libpng source's .dsc for its build info.
mkdir -p "$copy/.deps/download"
printf 'Format: 3.0 (quilt)\nSource: libpng1.6\nVersion: 1.6.0-1\n' >"$copy/.deps/download/libpng1.6_1.6.0-1.dsc"
printf '/.deps\n/build*/\n/dist*/\n' >>"$copy/.gitignore"
git_() { git -C "$copy" -c user.name=t -c user.email=t@example.net -c commit.gpgsign=false "$@"; }
git_ init -q && git_ add -A && git_ commit -qm first || exit 1

failures=0
release_says() { # WIDTH: release HEAD, and look for the width in the guide
  local dist="$scratch/dist-$1"
  if ! "$copy/scripts/release" --out "$dist" --work "$scratch/work" >"$scratch/log" 2>&1; then
    echo "FAIL the release of the commit with width $1 failed:"; tail -n 5 "$scratch/log"
    failures=$((failures + 1))
  elif grep -q "游戏画面设为 $1×" "$dist/使用说明.txt"; then
    echo "ok   the release of the commit with width $1 says $1"
  else
    echo "FAIL the release of the commit with width $1 says: $(grep '游戏画面设为' "$dist/使用说明.txt")"
    failures=$((failures + 1))
  fi
}
grep -q 'number("ScreenWidth", 1920)' "$copy/presets/preset_scripts.h" || { echo "FAIL no width 1920 to change"; exit 1; }
release_says 1920
sed -i 's/number("ScreenWidth", 1920)/number("ScreenWidth", 1280)/' "$copy/presets/preset_scripts.h"
git_ commit -qam second
release_says 1280
exit $((failures > 0))
