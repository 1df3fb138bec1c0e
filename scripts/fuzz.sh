#!/bin/sh
# Builds the libFuzzer targets (the "fuzz" preset: clang with ASan and UBSan)
# and runs each for SECONDS on its seed corpus:
#   sh scripts/fuzz.sh [SECONDS] [TARGET...]
# TARGET is a name of fuzz/*.cpp (all by default); SECONDS defaults to 60.
# Inputs found on the way go to corpus/TARGET of the build tree (build-fuzz),
# failures to its artifacts/; the seed corpus in fuzz/corpus is only read. An
# input that runs longer than VERUVIZAVER_FUZZ_TIMEOUT seconds (default 10)
# counts as a hang; the limit is wall time, so raise it on a machine busy
# with other work.
# VERUVIZAVER_FUZZ_BUILD names another tree configured with
# -DVERUVIZAVER_FUZZ=ON to build and run the targets in, instead of the
# preset's (scripts/test.sh uses its sanitizer tree, which has them).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
build=${VERUVIZAVER_FUZZ_BUILD:-$root/build-fuzz}
targets=$*
if [ -z "$targets" ]; then
    for f in "$root"/fuzz/*.cpp; do targets="$targets $(basename "$f" .cpp)"; done
fi

[ -n "${VERUVIZAVER_FUZZ_BUILD:-}" ] || (cd "$root" && cmake --preset fuzz >/dev/null)
cmake --build "$build" -j "$(nproc)" $(for t in $targets; do printf -- '--target fuzz_%s ' "$t"; done)

mkdir -p "$build/artifacts"
failed=""
for t in $targets; do
    mkdir -p "$build/corpus/$t"
    echo "== $t: $seconds s" >&2
    if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="${VERUVIZAVER_FUZZ_TIMEOUT:-10}" -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "$root/fuzz/corpus/$t" 2>"$build/$t.log"; then
        failed="$failed $t"
        tail -n 40 "$build/$t.log" >&2
    fi
    grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/$t.log" >&2 || true
done
if [ -n "$failed" ]; then
    echo "fuzz targets that failed:$failed (inputs in $build/artifacts)" >&2
    exit 1
fi
