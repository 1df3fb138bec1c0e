#!/bin/sh
# Start-up cost of the program next to /bin/true, run side by side:
#   sh bench/startup.sh [BUILD_DIR]
# Prints hyperfine's table and the ratio of each command's mean to /bin/true.
set -eu
build=${1:-build}
exe="$build/src/veruvizaver"
[ -x "$exe" ] || { echo "no program at $exe; build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/setup.sh installs it)" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
hyperfine -N --warmup 20 --runs 300 --export-json "$out" \
  "/bin/true" "$exe --help" "$exe nop" >/dev/null
python3 - "$out" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["mean"]
print(f"{'command':40} {'mean ms':>9} {'stddev':>8} {'ratio':>8}")
for r in results:
    print(f"{r['command'][-40:]:40} {r['mean']*1000:9.3f} {r['stddev']*1000:8.3f} {r['mean']/base:8.1f}x")
PY
