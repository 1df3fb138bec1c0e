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
jobs=$(nproc)
export VERUVIZAVER_CHECK_SETUP=1

# Runs one phase and notes how long it took; the times are printed at the end.
times=""
started=$(date +%s)
phase() {
    name=$1; shift
    echo "=== [$(date +%T)] $name" >&2
    t=$(date +%s)
    "$@"
    times="$times$(printf '%6d s  %s' $(($(date +%s) - t)) "$name")
"
}

phase "set-up" sh "$root/scripts/setup.sh"
phase "set-up check" bash "$root/scripts/check-setup.sh"
phase "layers" sh "$root/scripts/check-layers.sh"
phase "format" sh "$root/scripts/check-format.sh"

phase "release build (g++)" sh "$root/scripts/build.sh" "$root/build" \
    -DCMAKE_BUILD_TYPE=Release -DVERUVIZAVER_WERROR=ON
phase "release tests" ctest --test-dir "$root/build" -j "$jobs" --output-on-failure
phase "package check" sh "$root/scripts/check-package.sh" "$root/build"

# The second build is clang's: the framework is checked with both compilers,
# and the fuzz targets are built in the same tree as the tests.
phase "sanitizer build (clang)" sh "$root/scripts/build.sh" "$root/build-sanitize" \
    -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_BUILD_TYPE=Debug -DVERUVIZAVER_SANITIZE=ON \
    -DVERUVIZAVER_FUZZ=ON -DVERUVIZAVER_WERROR=ON
phase "sanitizer tests" env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-sanitize" -j "$jobs" --output-on-failure

phase "fuzz" env VERUVIZAVER_FUZZ_BUILD="$root/build-sanitize" sh "$root/scripts/fuzz.sh" \
    "${VERUVIZAVER_FUZZ_SECONDS:-10}"

# The Windows build (mingw-w64) and its tests under Wine, with the sample
# payload of the first build.
phase "windows (dependencies, build, tests under Wine)" env VERUVIZAVER_SAMPLE_BUILD="$root/build" \
    bash "$root/scripts/test-windows.sh" "$root/build-windows"

printf '=== Every check passed. Times:\n%s%6d s  in all\n' "$times" $(($(date +%s) - started)) >&2
