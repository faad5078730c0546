#!/usr/bin/env bash
# Usage: e2e32.sh --locale LOCALE --exe EXE --backup-exe EXE --tools DIR --templates DIR
#                 --budget SECONDS [--signed-exe EXE --signed-backup-exe EXE]
#
# Runs inside the guest of scripts/vm32/run, for a machine that cannot execute
# 32-bit x86 code itself: the product exe (EXE, 32-bit) under 32-bit Wine,
# through the cases of run_e2e.py, install_cases.py, planted_dll_cases.py and
# backup_cases.py chosen below (the planted-DLL ones and backup_cases.py start
# vorlane-backup.exe, --backup-exe), with the recorder, probe and planted DLLs of the i686 build in DIR. The cases that have not started after SECONDS fail unrun. A copy of
# EXE with read-only delay-import slots installs both presets too, and with
# --signed-exe, a release's signed exe goes through the start case as well
# (and its signed vorlane-backup.exe through the planted-DLL case).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

while [ $# -gt 0 ]; do
  case "$1" in
    --locale) locale="$2" ;;
    --exe) exe="$2" ;;
    --backup-exe) backup_exe="$2" ;;
    --tools) tools="$2" ;;
    --templates) templates="$2" ;;
    --budget) budget="$2" ;;
    --signed-exe) signed_exe="$2" ;;
    --signed-backup-exe) signed_backup_exe="$2" ;;
    *) echo "e2e32: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

# The start-up (the site opened once, before the window shows; the window's
# place and its four controls; the first focus), presses on the banner, and
# Escape closing with exit code 0; then each preset button through its
# notice to exactly the preset's bytes handed to the .reg handler; then all
# of that again from a folder of planted DLLs, none of which may be loaded,
# and vorlane-backup.exe from such a folder too; then one backup and one
# full restore with vorlane-backup.exe.
e2e_cases=("banner presses")
install_cases=("both buttons")
planted_cases=("DLLs planted beside the exe are never loaded"
               "DLLs planted beside vorlane-backup.exe are never loaded")
notice_rows=2
# Under emulation every step takes several times as long as natively, and a
# loaded machine (both cores busy) slows it as much again: the first Wine
# program of a case's fresh prefix took over 60 s to start.
poll=120

echo "e2e32: guest up $(cut -d' ' -f1 /proc/uptime) s after its kernel started"
. "$root/scripts/wine/env"
if [ "$VORLANE_WINE_ARCH" != win32 ]; then
  echo "e2e32: this guest cannot run 32-bit programs either (/lib/ld-linux.so.2 fails)"
  exit 1
fi
work=/tmp/e2e32  # the guest's own tmpfs

# The Wine prefix template, made once and kept as one archive in the
# templates folder (a writable share, so that later guests find it): made in
# memory, its copies of Wine's DLLs replaced by links. Each case copies it, in
# memory too: over 9p every one of its thousand files costs round trips.
archive="$templates/template-$VORLANE_WINE_ARCH-$wine_template_stamp.tar"
export VORLANE_WINE_TEMPLATES="$work/templates"
mkdir -p "$VORLANE_WINE_TEMPLATES"
started=$SECONDS
if [ -f "$archive" ]; then
  tar -xf "$archive" -C "$VORLANE_WINE_TEMPLATES"
  echo "e2e32: Wine prefix template unpacked in $((SECONDS - started)) s"
else
  "$root/scripts/wine/prefix" "$work/first-prefix"
  rm -rf "$work/first-prefix"
  "$root/scripts/vm32/slim-prefix" "$VORLANE_WINE_TEMPLATES/template-$VORLANE_WINE_ARCH"
  mkdir -p "$templates"
  tar -cf "$archive.new" -C "$VORLANE_WINE_TEMPLATES" "template-$VORLANE_WINE_ARCH"
  mv "$archive.new" "$archive"
  echo "e2e32: Wine prefix template made in $((SECONDS - started)) s"
fi

status=0
common=(--exe "$exe" --recorder "$tools/tests/e2e/recorder.exe" --probe "$tools/tests/e2e/probe.exe"
        --locale "$locale" --poll "$poll")
with_cases() { for c in "$@"; do printf -- '--case\0%s\0' "$c"; done; }
mapfile -d '' e2e_options < <(with_cases "${e2e_cases[@]}")
mapfile -d '' install_options < <(with_cases "${install_cases[@]}")
mapfile -d '' planted_options < <(with_cases "${planted_cases[@]}")
left() { local l=$((budget - (SECONDS - started))); echo $((l > 0 ? l : 0)); }

started=$SECONDS
python3 "$here/run_e2e.py" "${common[@]}" --work "$work/e2e" --budget "$budget" \
  "${e2e_options[@]}" || status=1
python3 "$here/install_cases.py" --notice-rows "$notice_rows" "${common[@]}" \
  --work "$work/install" --budget "$(left)" "${install_options[@]}" || status=1
python3 "$here/planted_dll_cases.py" --planted "$tools/tests/e2e/planted" \
  --backup-exe "$backup_exe" "${common[@]}" \
  --work "$work/planted" --budget "$(left)" "${planted_options[@]}" || status=1
# vorlane-backup.exe on its own: one /backup and one /full-restore of the
# game's key, judged by what the registry and the history's snapshots hold
# afterwards.
python3 "$here/backup_cases.py" --backup-exe "$backup_exe" --backup-and-full-restore-only \
  "${common[@]}" --work "$work/backup" --budget "$(left)" --case "the round trip" || status=1
# Steps of their own, which always start, whatever the cases above took:
# each one's case gets the whole budget.
# The exe with its delay-import slots read-only, as binutils 2.44 links
# them, whatever linked this one: both presets still go through (one locale
# is enough: the slots are written before anything reads the locale).
if [ "$locale" = zh_CN.UTF-8 ]; then
  read_only="$work/read-only-slots/vorlane.exe"
  python3 "$here/read_only_slots.py" "$exe" "$read_only"
  python3 "$here/install_cases.py" --notice-rows "$notice_rows" --exe "$read_only" \
    --recorder "$tools/tests/e2e/recorder.exe" --probe "$tools/tests/e2e/probe.exe" \
    --locale "$locale" --poll "$poll" --work "$work/read-only" --budget "$budget" \
    "${install_options[@]}" || status=1
fi
if [ -n "${signed_exe:-}" ]; then
  python3 "$here/run_e2e.py" --exe "$signed_exe" --recorder "$tools/tests/e2e/recorder.exe" \
    --probe "$tools/tests/e2e/probe.exe" --locale "$locale" --poll "$poll" --work "$work/signed" \
    --budget "$budget" --case "start, then Escape closes" || status=1
  python3 "$here/planted_dll_cases.py" --planted "$tools/tests/e2e/planted" \
    --backup-exe "$signed_backup_exe" --exe "$signed_exe" --recorder "$tools/tests/e2e/recorder.exe" \
    --probe "$tools/tests/e2e/probe.exe" --locale "$locale" --poll "$poll" \
    --work "$work/signed-backup" --budget "$budget" --case "beside vorlane-backup.exe" || status=1
fi
exit $status
