#!/usr/bin/env bash
# scripts/test's record of the run that holds a clone (scripts/lib/running):
# a record counts while its process runs, and not once its pid is free or
# taken by another process (after a crash, or a reboot).
# Usage: running_cases.sh REPO
set -uo pipefail
root="$1"
. "$root/scripts/lib/running"
scratch="$(mktemp -d)"
sleep 300 &
other=$!
trap 'kill $other 2>/dev/null; rm -rf "$scratch"' EXIT
file="$scratch/test.running"
failures=0
check() { # NAME EXPECTED-STATUS RECORD
  local status
  printf '%s\n' "$3" >"$file"
  (claim_run "$file" "case") >/dev/null
  status=$?
  if [ "$status" = "$2" ]; then echo "ok   $1"; else echo "FAIL $1: claim_run exited $status"; failures=$((failures + 1)); fi
}
# The start time as the kernel gives it (field 22 of /proc/PID/stat; the
# sleep's name has no blanks).
start="$(cat /proc/sys/kernel/random/boot_id):$(cut -d' ' -f22 "/proc/$other/stat")"
check "a running process's record holds" 1 "$other $start (scripts/test, started today)"
check "its pid, another start time" 0 "$other ${start%:*}:1 (scripts/test, started earlier)"
check "its pid and start time, another boot" 0 "$other 00000000-0000-0000-0000-000000000000:${start#*:} (scripts/test)"
check "a record without start time" 0 "$other (scripts/test, started 2026-12-13 10:00:00)"
kill $other; wait $other 2>/dev/null
check "a process that has ended" 0 "$other $start (scripts/test, started today)"
# What a claim records is what a later claim compares with.
printf '' >"$file"
(claim_run "$file" "first") >/dev/null
recorded="$(cat "$file")"
if [ "$(cut -d' ' -f2 <<<"$recorded")" = "$(cat /proc/sys/kernel/random/boot_id):$(cut -d' ' -f22 /proc/$$/stat)" ]; then
  echo "ok   a claim records this shell's start time"
else
  echo "FAIL a claim records $recorded"; failures=$((failures + 1))
fi
check "this shell's own record is taken over" 0 "$recorded"
exit $((failures > 0))
