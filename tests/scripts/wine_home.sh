#!/usr/bin/env bash
# A Wine prefix made in the scripts' Wine environment (scripts/wine/env)
# leaves the home folder as it was: no menu entries, desktop files, MIME
# packages or file associations of winemenubuilder's there. (The home and the
# prefix are scratch folders here; on a maintainer's machine the home is
# theirs.) Needs an X display, as the tests have.
# Usage: wine_home.sh REPO
set -euo pipefail
root="$1"
. "$root/scripts/wine/env"
scratch="$(mktemp -d)"
trap 'WINEPREFIX="$scratch/prefix" wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
mkdir "$scratch/home"
export HOME="$scratch/home" WINEPREFIX="$scratch/prefix"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
"$WINE" wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
left="$(cd "$HOME" && find . -mindepth 1 | sort)"
if [ -n "$left" ]; then
  echo "FAIL the prefix's start wrote into the home folder:"
  printf '%s\n' "$left" | head -n 20
  exit 1
fi
echo "ok   the home folder is as it was"
