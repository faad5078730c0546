#!/usr/bin/env bash
# The maintainer's commands, in a scratch copy of scripts/ with the programs
# they would start (apt, sudo, CMake, Wine...) replaced by ones that only
# record that they ran:
# - -h and --help print the usage on stdout and exit 0, and run nothing and
#   write nothing; bad usage exits 2 with the usage on stderr;
# - --every-road, wherever it stands, runs set-up before it chooses its
#   roads (the 32-bit probe comes with set-up), and takes VORLANE_TEST_BUILD
#   as DIR-win32 and DIR-win64, absolute;
# - scripts/wine/env makes a relative VORLANE_TEST_BUILD absolute;
# - scripts/run starts vorlane.exe, or with --backup vorlane-backup.exe with
#   the switches given, shows what the exe prints and exits with its code.
# Usage: command_cases.sh REPO
set -uo pipefail
repo="$(cd "$1" && pwd)"
unset VORLANE_TEST_BUILD VORLANE_WINE_ARCH
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
ok() { echo "ok   $1"; }
fail() { echo "FAIL $1"; failures=$((failures + 1)); }

# The copy: scripts/ only, with stand-ins for every program a command might
# start; each writes its name and arguments to $scratch/ran.
copy="$scratch/repo"
mkdir -p "$copy" "$scratch/bin"
cp -a "$repo/scripts" "$copy/"
for program in sudo apt-get apt-cache dpkg dpkg-query dpkg-source cmake ninja ctest git debootstrap \
  wine wine64 wineserver Xvfb xvfb-run xdotool import g++ python3 osslsigncode qemu-system-x86_64 \
  unshare chroot i686-w64-mingw32-strip; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/ran"\nexit 1\n' "$program" "$scratch" >"$scratch/bin/$program"
  chmod +x "$scratch/bin/$program"
done
export PATH="$scratch/bin:$PATH"

# case: ARGS..., as the command line (the command first).
commands=(bench build in-debian release run screenshot setup test)
touch "$scratch/before"
sleep 1
for command in "${commands[@]}"; do
  for flag in -h --help; do
    rm -f "$scratch/ran"
    (cd "$scratch" && "$copy/scripts/$command" $flag) >"$scratch/out" 2>"$scratch/err"
    status=$?
    name="$command $flag"
    if [ $status != 0 ]; then
      fail "$name: exit $status ($(head -c 300 "$scratch/err"))"
    elif ! head -n 1 "$scratch/out" | grep -q "^Usage: scripts/$command\b"; then
      fail "$name: stdout does not begin with the usage: $(head -n 2 "$scratch/out")"
    elif [ -s "$scratch/err" ]; then
      fail "$name: wrote to stderr: $(head -c 300 "$scratch/err")"
    elif [ -e "$scratch/ran" ]; then
      fail "$name: ran $(tr '\n' ';' <"$scratch/ran")"
    else
      ok "$name"
    fi
  done
done
written="$(find "$scratch" -newer "$scratch/before" ! -name ran ! -name out ! -name err ! -path "$scratch" \
  ! -path "$scratch/bin*" | sed "s#^$scratch/##")"
if [ -z "$written" ]; then ok "--help wrote nothing"; else fail "--help wrote: $written"; fi

# Bad usage: exit 2, the usage on stderr, nothing on stdout, nothing run.
bad_usage=(
  "build --bogus"
  "build --buildinfo"
  "release --out"
  "release --work"
  "release --bogus"
  "setup everything"
  "setup build test"
  "in-debian"
  "in-debian 11 scripts/test"
  "bench 5"
  "screenshot a.png b.png"
  "run --bogus"
  "run --backup --list"
)
for line in "${bad_usage[@]}"; do
  read -r -a words <<<"$line"
  rm -f "$scratch/ran"
  (cd "$scratch" && "$copy/scripts/${words[0]}" "${words[@]:1}") >"$scratch/out" 2>"$scratch/err"
  status=$?
  if [ $status = 2 ] && [ ! -s "$scratch/out" ] && grep -q "^Usage: scripts/${words[0]}\b" "$scratch/err" &&
    [ ! -e "$scratch/ran" ]; then
    ok "bad usage: $line"
  else
    fail "bad usage: $line: exit $status, stdout $(head -c 200 "$scratch/out"), stderr $(head -c 300 "$scratch/err"), ran $(head -n 3 "$scratch/ran" 2>/dev/null | tr "\n" ";")"
  fi
done

# --every-road: set-up (a stand-in that leaves a mark) comes before the road
# choice, whose 32-bit probe answers yes only once set-up has run. The roads'
# runs themselves stop at once (the build fails).
printf '#!/bin/sh\necho "setup $*" >>"%s/ran"\ntouch "%s/set-up"\n' "$scratch" "$scratch" >"$copy/scripts/setup"
printf '#!/bin/sh\nexit 1\n' >"$copy/scripts/build"
host_runs_32bit() { [ -e "$scratch/set-up" ]; }
export -f host_runs_32bit
export scratch
mkdir -p "$scratch/here"
# ARGS, VORLANE_TEST_BUILD, the road lines expected.
road_cases=(
  "--every-road -R x||test: the win32 road, in $copy/build-tests-win32;test: the win64 road, in $copy/build-tests-win64"
  "-R x --every-road||test: the win32 road, in $copy/build-tests-win32;test: the win64 road, in $copy/build-tests-win64"
  "--every-road|rel|test: the win32 road, in $scratch/here/rel-win32;test: the win64 road, in $scratch/here/rel-win64"
  "--every-road|/abs/b|test: the win32 road, in /abs/b-win32;test: the win64 road, in /abs/b-win64"
)
for case in "${road_cases[@]}"; do
  IFS='|' read -r args build expected <<<"$case"
  rm -f "$scratch/set-up" "$scratch/ran"
  # shellcheck disable=SC2086
  (cd "$scratch/here" && env ${build:+VORLANE_TEST_BUILD=$build} "$copy/scripts/test" $args) \
    >"$scratch/out" 2>"$scratch/err" </dev/null
  got="$(grep '^test: the .* road, in ' "$scratch/out" | tr '\n' ';')"
  if [ "$got" = "$expected;" ] && grep -q '^test: failed on the win32 win64 road' "$scratch/err"; then
    ok "scripts/test $args${build:+ with VORLANE_TEST_BUILD=$build}"
  else
    fail "scripts/test $args${build:+ with VORLANE_TEST_BUILD=$build}: roads $got, stderr $(tail -n 3 "$scratch/err")"
  fi
done

# One road: scripts/wine/env, sourced from another folder, makes a relative
# VORLANE_TEST_BUILD absolute against the folder it was given in.
for case in "rel/tests|$scratch/here/rel/tests" "/abs/tests|/abs/tests" "|$copy/build-tests-win64"; do
  IFS='|' read -r given expected <<<"$case"
  got="$(cd "$scratch/here" && unset root && VORLANE_WINE_ARCH=win64 VORLANE_TEST_BUILD=$given \
    bash -c '. "$1/scripts/wine/env" && echo "$VORLANE_TEST_BUILD"' - "$copy" 2>&1)"
  if [ "$got" = "$expected" ]; then ok "VORLANE_TEST_BUILD=$given is $expected"; else fail "VORLANE_TEST_BUILD=$given gave $got"; fi
done

# scripts/run: which exe starts with which arguments, through Wine's loader
# (setarch, a stand-in that prints a line and exits with RUN_STATUS), on the
# display given; set-up and the build done (stand-ins), the prefix made.
printf '#!/bin/sh\nexit 0\n' >"$copy/scripts/build"
mkdir -p "$scratch/run-bin" "$copy/build/wine/run-win32"
echo '#arch=win32' >"$copy/build/wine/run-win32/system.reg"
printf '#!/bin/sh\nexit 0\n' >"$scratch/run-bin/cmake"
printf '#!/bin/sh\necho "setarch $*" >>"%s/ran"\n[ "$3" != true ] || exit 0\necho "the exe printed this"\nexit ${RUN_STATUS:-0}\n' \
  "$scratch" >"$scratch/run-bin/setarch"
chmod +x "$scratch/run-bin/"*
loader=/usr/lib/wine/wine
# ARGS, the exe's exit code, the Wine call expected.
run_cases=(
  "|0|$loader $copy/build/vorlane.exe"
  "--backup|0|$loader $copy/build/vorlane-backup.exe"
  "--backup /list|3|$loader $copy/build/vorlane-backup.exe /list"
  "--backup /restore CSO2-000002-20260101-120000.reg|0|$loader $copy/build/vorlane-backup.exe /restore CSO2-000002-20260101-120000.reg"
)
for case in "${run_cases[@]}"; do
  IFS='|' read -r args status expected <<<"$case"
  rm -f "$scratch/ran"
  touch "$scratch/set-up"
  # shellcheck disable=SC2086
  (cd "$scratch/here" && PATH="$scratch/run-bin:$PATH" DISPLAY=:99 VORLANE_WINE_ARCH=win32 RUN_STATUS=$status \
    "$copy/scripts/run" $args) >"$scratch/out" 2>"$scratch/err" </dev/null
  got=$?
  started="$(grep '^setarch ' "$scratch/ran" | grep -v ' true$' | sed 's/^setarch [^ ]* --addr-no-randomize //')"
  if [ "$started" = "$expected" ] && [ $got = "$status" ] && grep -qx 'the exe printed this' "$scratch/out"; then
    ok "scripts/run $args"
  else
    fail "scripts/run $args: exit $got (expected $status), started $started, stdout $(head -c 200 "$scratch/out"), stderr $(tail -n 3 "$scratch/err")"
  fi
done
exit $((failures > 0))
