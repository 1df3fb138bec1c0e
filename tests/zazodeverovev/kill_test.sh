#!/bin/sh
# Kills `veruvizaver extract` with SIGKILL at random moments and checks that
# the next run puts everything right:
#   sh kill_test.sh VERUVIZAVER VERUVIZAVER_PACK
# The payload is a few hundred real files (headers of the system and the two
# programs themselves), packed with the packer. Each trial starts a run on an
# empty destination, kills it after a random delay within the time of a
# whole run, runs it again to its end and then checks that it ended with 0,
# that the destination holds exactly the payload's files, byte for byte,
# each with its modification time, and that no temporary file is left.
# VERUVIZAVER_KILLS gives the number of trials (3 by default).
set -eu
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
packer=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
kills=${VERUVIZAVER_KILLS:-3}

work=$(mktemp -d "${TMPDIR:-/tmp}/vvz-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" TZ=Europe/Warsaw
mkdir -p "$HOME" "$work/payload/include" "$work/payload/bin" "$work/bin/.veruvizaver"

# ---- The payload: real files, with distinct times to the microsecond ------
(cd /usr/include && find . -type f -size -200k | LC_ALL=C sort | head -n 400 | tar -cf - -T -) |
    tar -xf - -C "$work/payload/include"
cp "$exe" "$work/payload/bin/veruvizaver"
cp "$packer" "$work/payload/bin/veruvizaver-pack"
python3 - "$work/payload" <<'PY'
import os, sys
paths = sorted(os.path.join(d, n) for d, _, names in os.walk(sys.argv[1]) for n in names)
for i, path in enumerate(paths, 1):
    ns = (1600000000 + i * 3677) * 10**9 + (i * 7919 % 1000000) * 1000
    os.utime(path, ns=(ns, ns))
PY
count=$(find "$work/payload" -type f | wc -l)
"$packer" -q "$work/payload" "$work/bin/.veruvizaver/_halvern"
ln -s "$exe" "$work/bin/veruvizaver"

# Every file with its modification time to the microsecond.
listing() {
    (cd "$1" && find . -type f -printf '%p %T@\n' | sed -E 's/(\.[0-9]{6})[0-9]*$/\1/' | LC_ALL=C sort)
}
expected=$(listing "$work/payload")

# ---- The time of a whole run, to spread the kills over -------------------
start=$(date +%s%N)
"$work/bin/veruvizaver" -q extract "$work/calibration"
run_ms=$((($(date +%s%N) - start) / 1000000 + 1))
rm -rf "$work/calibration"
echo "payload: $count files; a whole run takes $run_ms ms; $kills kills"

failures=0
during=0
trial=1
while [ "$trial" -le "$kills" ]; do
    dest="$work/dest-$trial"
    delay_ms=$(($(od -An -N4 -tu4 /dev/urandom | tr -d ' ') % run_ms))
    "$work/bin/veruvizaver" -q extract "$dest" >/dev/null 2>&1 &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    if kill -9 "$pid" 2>/dev/null; then during=$((during + 1)); fi
    wait "$pid" 2>/dev/null || true
    left=$(find "$dest" -name '.vvz-*' 2>/dev/null | wc -l)

    problem=""
    if ! out=$("$work/bin/veruvizaver" extract "$dest" 2>&1); then
        problem="the rerun failed: $out"
    elif ! diff -r "$work/payload" "$dest" >/dev/null; then
        problem="the content differs: $(diff -rq "$work/payload" "$dest" | head -n 5)"
    elif [ "$(listing "$dest")" != "$expected" ]; then
        problem="the times differ"
    elif [ -n "$(find "$dest" -name '.vvz-*')" ]; then
        problem="temporary files are left"
    fi
    if [ -n "$problem" ]; then
        failures=$((failures + 1))
        echo "trial $trial (killed after $delay_ms ms, $left temporary files then): $problem"
    else
        echo "trial $trial: killed after $delay_ms ms with $left temporary files left; the rerun put everything right"
    fi
    rm -rf "$dest"
    trial=$((trial + 1))
done
echo "$((kills - failures)) of $kills reruns correct ($during kills hit a running extraction)"
[ "$failures" -eq 0 ]
