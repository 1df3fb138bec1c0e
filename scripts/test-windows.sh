#!/usr/bin/env bash
# Builds the program, the packer and every test for Windows with mingw-w64 and
# runs the test suite and the program's own checks under Wine:
#
#   scripts/test-windows.sh [BUILD_DIR]     (default: build-windows)
#
# The program's checks install the sample payload of the Linux build
# (VERUVIZAVER_SAMPLE_BUILD, default: build), which must be built first.
#
# The static dependencies are built once into a cache outside the checkout
# (scripts/windows/deps.sh). Compilations run under `nice` with JOBS (default
# 2) jobs, so that other work on the machine keeps priority.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
JOBS=${JOBS:-2}
export WINEPREFIX=${WINEPREFIX:-/var/cache/veruvizaver-mingw/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree=;mshtml=}

log() { printf '=== [%s] %s\n' "$(date +%T)" "$*" >&2; }
t_start=$SECONDS

prefix=$(bash "$root/scripts/windows/deps.sh" | tail -1)
export VERUVIZAVER_MINGW_PREFIX=$prefix
log "dependencies ready in $prefix ($((SECONDS - t_start)) s)"

# A persistent wineserver, started with its output away from any pipe: a
# server started by a test would keep ctest's output pipe open, and one
# server for the whole run spares each test the start of a new one.
mkdir -p "$(dirname "$WINEPREFIX")"
wineserver -p </dev/null >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

log "configure and build"
nice -n 19 cmake -G Ninja -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows/toolchain.cmake" \
    -DVERUVIZAVER_MINGW_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DVERUVIZAVER_SAMPLE_PAYLOAD=OFF >/dev/null
nice -n 19 cmake --build "$build" -j "$JOBS"
log "built ($((SECONDS - t_start)) s)"
if [ "${VERUVIZAVER_CHECK_SETUP:-0}" = 1 ]; then
    bash "$root/scripts/check-setup.sh" "$build"
fi

bash "$root/scripts/windows/check-imports.sh" "$build"

log "tests under Wine"
# Wine now and then fails to start a process while others start (no output,
# a failure at once): a failed test runs once more. The Linux run of the same
# tests has no second chance, so a test that is itself unreliable shows there.
ctest --test-dir "$build" -j "$JOBS" --output-on-failure --repeat until-pass:2

# The sample payload that the Linux build packed (the packer's archive is the
# same on both systems) goes beside the Windows program.
payload=${VERUVIZAVER_SAMPLE_BUILD:-$root/build}/src/.veruvizaver
if [ ! -f "$payload/_halvern/manifest.json" ]; then
    echo "ERROR: no sample payload in $payload: build the Linux program first (scripts/build.sh)" >&2
    exit 1
fi
rm -rf "$build/src/.veruvizaver"
cp -a "$payload" "$build/src/.veruvizaver"

log "the program under Wine"
bash "$root/scripts/windows/check-program.sh" "$build"
log "done in $((SECONDS - t_start)) s"
