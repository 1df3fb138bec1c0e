#!/usr/bin/env bash
# The program's own checks under Wine, on the sample payload packed beside
# it: installing, a second run, repairing a changed file, modification times,
# help, a usage failure and an internal failure: check-program.sh BUILD
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
exe=$build/src/veruvizaver.exe
manifest=$build/src/.veruvizaver/_halvern/manifest.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# run NAME EXPECTED_CODE ARGS...: runs the program, keeps its output in
# $work/NAME.out and .err, and checks the exit code.
run() {
    local name=$1 expected=$2 code=0
    shift 2
    "$here/wine-run" "$exe" "$@" > "$work/$name.out" 2> "$work/$name.err" || code=$?
    if [ "$code" -ne "$expected" ]; then
        fail "$name: exit code $code instead of $expected"
        sed 's/^/    /' "$work/$name.out" "$work/$name.err" >&2
    fi
}
expect_text() { # NAME STREAM TEXT
    grep -qF -- "$3" "$work/$1.$2" || { fail "$1: no \"$3\" on $2"; sed 's/^/    /' "$work/$1.$2" >&2; }
}

dest=$work/dest
dest_win=$(WINEDEBUG=-all "$here/wine-run" winepath -w "$dest" 2>/dev/null | tr -d '\r')

run first 0 extract "$dest_win"
expect_text first out "Binaries extracted successfully."
run second 0 extract "$dest_win"
expect_text second out "Binaries already extracted."

# A changed file of the same size, and a removed one, are put back. (sed
# reads all that sort writes: head would leave sort to die of SIGPIPE, which
# pipefail makes the script's end.)
changed=$(find "$dest" -type f -name '*.cpp' | sort | sed -n 1p)
removed=$(find "$dest" -type f -name '*.hpp' | sort | sed -n 1p)
printf 'X' | dd of="$changed" bs=1 seek=0 conv=notrunc status=none
rm -f "$removed"
run repair 0 extract "$dest_win"
expect_text repair out "2 files ("
expect_text repair out "Binaries extracted successfully."

# Every installed file has the manifest's size and modification time.
python3 - "$manifest" "$dest" <<'PY' || fail "installed files differ from the manifest"
import datetime, json, os, sys
manifest, dest = sys.argv[1], sys.argv[2]
binaries = json.load(open(manifest, encoding="utf-8"))["binaries"]
bad = []
for rel, info in binaries.items():
    path = os.path.join(dest, *rel.split("/"))
    st = os.stat(path)
    want = datetime.datetime.fromisoformat(info["mtime"])
    got = datetime.datetime.fromtimestamp(st.st_mtime_ns // 1000 / 1e6, datetime.timezone.utc)
    if st.st_size != info["size"] or abs((got - want).total_seconds()) > 1e-6:
        bad.append(f"{rel}: size {st.st_size}, mtime {got.isoformat()} (manifest {info['size']}, {want.isoformat()})")
print(f"{len(binaries)} files checked against the manifest")
for line in bad[:10]:
    print("  " + line)
sys.exit(1 if bad else 0)
PY

run help 0 --help
expect_text help out "Usage: veruvizaver [OPTIONS] COMMAND [ARGS]..."
run usage 2 extract
expect_text usage out "Error: Missing argument 'DEST_DIR'."
run force_error 1 -d force-error
expect_text force_error err "Traceback (most recent call last):"
expect_text force_error err "Core::Error: Test Exception"

if [ "$failures" -ne 0 ]; then
    echo "$failures program checks failed" >&2
    exit 1
fi
echo "program checks: all passed"
