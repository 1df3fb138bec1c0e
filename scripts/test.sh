#!/bin/sh
# Sets up the machine, checks that the set-up installs every package that the
# scripts and each build tree use (scripts/check-setup.sh, at once and after
# each configuration and each build), checks the layers of the framework and
# the format of the sources, runs every test twice: in a normal build (g++)
# and in a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang); checks the installed framework with its example tool and the
# Debian package; runs each fuzz target for a few seconds on its seed corpus;
# then builds for Windows and runs every test and the program's own checks
# under Wine.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup.sh"
jobs=$(nproc)
export VERUVIZAVER_CHECK_SETUP=1
bash "$root/scripts/check-setup.sh"
sh "$root/scripts/check-layers.sh"
sh "$root/scripts/check-format.sh"

sh "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DVERUVIZAVER_WERROR=ON
ctest --test-dir "$root/build" -j "$jobs" --output-on-failure
sh "$root/scripts/check-package.sh" "$root/build"

# The second build is clang's: the framework is checked with both compilers,
# and the fuzz targets are built in the same tree as the tests.
sh "$root/scripts/build.sh" "$root/build-sanitize" -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_BUILD_TYPE=Debug -DVERUVIZAVER_SANITIZE=ON -DVERUVIZAVER_FUZZ=ON -DVERUVIZAVER_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-sanitize" -j "$jobs" --output-on-failure

VERUVIZAVER_FUZZ_BUILD="$root/build-sanitize" sh "$root/scripts/fuzz.sh" \
  "${VERUVIZAVER_FUZZ_SECONDS:-10}"

# The Windows build (mingw-w64) and its tests under Wine, with the sample
# payload of the first build.
VERUVIZAVER_SAMPLE_BUILD="$root/build" bash "$root/scripts/test-windows.sh" "$root/build-windows"
