#!/bin/sh
# Extraction next to its peers, from one run side by side:
#   sh bench/extract.sh [BUILD_DIR] [WORK_DIR] [PAYLOAD_MB] [RUNS]
# Builds a payload of real files from the system (programs and libraries, a
# few large ones; PAYLOAD_MB, default 300) and archives it three ways: GNU
# tar + `xz -6` in one block, the packer `veruvizaver-pack` (xz in blocks,
# several threads) and 7z; writes manifests (sizes and times from the
# files, digests from xxhsum; the packer writes its own) and then times,
# each RUNS times (default 5) in turn:
#   full extraction, one block   veruvizaver  vs  tar -xJf, bsdtar -xf,
#                                                  tar -xJf followed by sync
#                                (veruvizaver makes its files durable before
#                                it reports success; tar does not)
#   full extraction, packer      veruvizaver  vs  tar -xJf of one block,
#                                                  xz -T2 -dc | tar -x of the same archive
#   5% of the files changed      veruvizaver  vs  tar -xJf of one block
#   all files in place           veruvizaver  vs  xxhsum -H64 over the files
#   7z extraction                veruvizaver  vs  7z x
# and prints median wall times, their ratios, the peak memory of each command
# with the memory the xz decoder itself needs, the machine's load and what
# the packer's layout costs in size and time against `xz -6` in one block.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=${2:-/tmp/veruvizaver-bench}
payload_mb=${3:-300}
runs=${4:-5}
exe=$(cd "$build/src" && pwd)/veruvizaver
[ -x "$exe" ] || { echo "no program at $exe; build first" >&2; exit 1; }
pack=$(cd "$build/src" && pwd)/veruvizaver-pack
[ -x "$pack" ] || { echo "no packer at $pack; build first" >&2; exit 1; }
for tool in tar xz bsdtar 7z xxhsum python3; do
    command -v $tool >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (scripts/setup.sh installs it)" >&2; exit 1; }

mkdir -p "$work"
cd "$work"

# ---- The payload, its archives and manifests (kept between runs) ----------
# The payload is made again when its size or the way it is chosen changes.
payload_key="$payload_mb MB of programs and libraries"
if [ ! -f payload.done ] || [ "$(cat payload.done)" != "$payload_key" ]; then
    rm -rf payload payload.tar.xz payload.7z payload.done bin-pack pack.cost
    echo "Building a payload of about $payload_mb MB..." >&2
    python3 - "$payload_mb" <<'PY'
import itertools, os, shutil, sys
target = int(sys.argv[1]) << 20
# Programs and libraries, as shipped binaries are: files taken in turn from
# each of these trees, so that small programs and large libraries mix.
roots = ["/usr/bin", "/usr/lib/x86_64-linux-gnu", "/usr/libexec", "/usr/lib"]
trees, seen = [], set()
for top in roots:
    tree = []
    for dirpath, dirnames, filenames in os.walk(top):
        dirnames.sort()
        for name in sorted(filenames):
            path = os.path.join(dirpath, name)
            try:
                st = os.lstat(path)
            except OSError:
                continue
            if not os.path.isfile(path) or os.path.islink(path) or st.st_ino in seen:
                continue
            if not os.access(path, os.R_OK) or st.st_size > 96 << 20:
                continue
            seen.add(st.st_ino)
            tree.append((path, st.st_size))
    trees.append(tree)
files = [f for turn in itertools.zip_longest(*trees) for f in turn if f]
# A few large files first, then the rest in that order up to the target.
large = sorted((f for f in files if f[1] <= target // 8), key=lambda f: -f[1])[:4]
chosen, total = [], 0
for path, size in large + [f for f in files if f not in large]:
    if total >= target:
        break
    chosen.append(path)
    total += size
for path in chosen:
    dest = os.path.join("payload", path.lstrip("/"))
    os.makedirs(os.path.dirname(dest), exist_ok=True)
    shutil.copy2(path, dest)
print(f"payload: {len(chosen)} files, {total / 2**20:.0f} MiB, largest {large[0][1] / 2**20:.0f} MiB",
      file=sys.stderr)
PY
    echo "Archiving with GNU tar + xz -6 (one block), the packer and 7z..." >&2
    s0=$(date +%s.%N)
    tar -cf - -C payload . | xz -T1 -6 > payload.tar.xz
    s1=$(date +%s.%N)
    "$pack" -q payload bin-pack/.veruvizaver/_halvern >/dev/null
    s2=$(date +%s.%N)
    echo "$(stat -c %s payload.tar.xz) $(echo "$s1 - $s0" | bc) $(stat -c %s bin-pack/.veruvizaver/_halvern/binaries.tar.xz) $(echo "$s2 - $s1" | bc)" > pack.cost
    (cd payload && 7z a -bd -mx=5 ../payload.7z . >/dev/null)
    echo "Writing the manifests..." >&2
    python3 - <<'PY'
import datetime, json, os, subprocess
names = []
for dirpath, dirnames, filenames in os.walk("payload"):
    dirnames.sort()
    names += [os.path.relpath(os.path.join(dirpath, n), "payload") for n in sorted(filenames)]
digests = {}
for i in range(0, len(names), 500):
    out = subprocess.run(["xxhsum", "-H64", "--"] + names[i:i + 500], cwd="payload", check=True,
                         capture_output=True, text=True).stdout
    for line in out.splitlines():
        digest, name = line.split("  ", 1)
        digests[name] = digest
def stamp(ns):
    us = ns // 1000
    utc = datetime.datetime.fromtimestamp(us // 1_000_000, datetime.timezone.utc)
    return utc.replace(microsecond=us % 1_000_000).astimezone().isoformat(" ")
binaries = {}
for name in names:
    st = os.stat(os.path.join("payload", name))
    binaries[name] = {"size": st.st_size, "hash": digests[name], "mtime": stamp(st.st_mtime_ns)}
for kind, archive in (("lzma", "payload.tar.xz"), ("7zip", "payload.7z")):
    os.makedirs(f"bin-{kind}/.veruvizaver/_halvern", exist_ok=True)
    manifest = {"app_name": "Bench", "app_version": {"major": 1, "minor": 0, "patch": None},
                "archive_file": archive, "archive_type": kind, "binaries": binaries}
    with open(f"bin-{kind}/.veruvizaver/_halvern/manifest.json", "w") as f:
        json.dump(manifest, f, indent=4)
    link = f"bin-{kind}/.veruvizaver/_halvern/{archive}"
    if not os.path.exists(link):
        os.symlink(os.path.abspath(archive), link)
PY
    echo "$payload_key" > payload.done
fi
for kind in lzma 7zip pack; do
    ln -sf "$exe" "bin-$kind/veruvizaver"
done
mkdir -p home
export HOME="$work/home"

# ---- The runs ---------------------------------------------------------------
results=$work/results.txt
: > "$results"
# measure NAME COMMAND...: one timed run, "NAME seconds peak_kib" appended.
measure() {
    name=$1
    shift
    sync
    # /usr/bin/time takes % as the start of a field: "5%" is written "5%%".
    /usr/bin/time -f "$(printf '%s' "$name" | sed 's/%/%%/g') %e %M" -a -o "$results" "$@" >/dev/null 2>"$work/last.err" ||
        { echo "$name failed:" >&2; cat "$work/last.err" >&2; exit 1; }
}
fresh() { rm -rf "$1"; mkdir -p "$1"; }

# change_files DIR: rewrites 5% of the files, half of them with the same size.
change_files() {
    python3 - "$1" <<'PY'
import os, sys
names = sorted(os.path.join(d, n) for d, _, ns in os.walk(sys.argv[1]) for n in ns)
for i, path in enumerate(names[::20]):
    with open(path, "r+b") as f:
        data = f.read(16)
        f.seek(0)
        if i % 2 or not data:
            f.truncate(0)
            f.write(b"changed")
        else:
            f.write(bytes(b ^ 0x5a for b in data))
PY
}
packed=bin-pack/.veruvizaver/_halvern/binaries.tar.xz

uptime | sed 's/^/load before: /' >&2
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
i=0
while [ $i -lt "$runs" ]; do
    i=$((i + 1))
    echo "Run $i of $runs..." >&2
    fresh out-tar;    measure "tar -xJf (one block)" tar -xJf payload.tar.xz -C out-tar
    fresh out-tar;    measure "tar -xJf, then sync (one block)" sh -c 'tar -xJf payload.tar.xz -C out-tar && sync'
    fresh out-bsdtar; measure "bsdtar -xf (one block)" bsdtar -xf payload.tar.xz -C out-bsdtar
    fresh out-xzt2;   measure "xz -T2 -dc | tar -x (packer)" sh -c "xz -T2 -dc $packed | tar -xf - -C out-xzt2"
    rm -rf out-vvz;   measure "veruvizaver (one block)" bin-lzma/veruvizaver -q extract out-vvz
    rm -rf out-vvzp;  measure "veruvizaver (packer)" bin-pack/veruvizaver -q extract out-vvzp
    change_files out-vvzp
    measure "veruvizaver 5% changed (packer)" bin-pack/veruvizaver -q extract out-vvzp
    measure "veruvizaver all in place" bin-lzma/veruvizaver -q extract out-vvz
    measure "xxhsum -H64" sh -c 'find out-vvz -type f -print0 | xargs -0 xxhsum -H64'
    fresh out-7z;     measure "7z x" 7z x -bd -y -oout-7z payload.7z
    rm -rf out-vvz7;  measure "veruvizaver (7z)" bin-7zip/veruvizaver -q extract out-vvz7
done
uptime | sed 's/^/load after: /' >&2
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# The extracted trees must equal the payload.
for out in out-vvz out-vvzp out-vvz7; do
    diff -r payload $out >/dev/null || { echo "veruvizaver's extraction into $out differs from the payload" >&2; exit 1; }
done

xz_mib=$(xz --robot -lvv payload.tar.xz | awk -F'\t' '$1 == "summary" { print $2 / 1048576 }')
packed_blocks=$(xz --robot -l $packed | awk -F'\t' '$1 == "totals" { print $3 }')
python3 - "$results" "$xz_mib" "$(find payload -type f | wc -l)" "$(du -sm payload | cut -f1)" \
    "$packed_blocks" "$load_before" "$load_after" $(cat pack.cost) <<'PY'
import statistics, sys
rows = [line.rsplit(" ", 2) for line in open(sys.argv[1]) if line.strip()]
times, mems = {}, {}
for name, t, m in rows:
    times.setdefault(name, []).append(float(t))
    mems.setdefault(name, []).append(int(m) / 1024)
med = {k: statistics.median(v) for k, v in times.items()}
peak = {k: max(v) for k, v in mems.items()}
xz_need = float(sys.argv[2])
print(f"payload: {sys.argv[3]} files, {sys.argv[4]} MB; packer archive in {sys.argv[5]} xz blocks; "
      f"median of {len(times['tar -xJf (one block)'])} runs; load average before {sys.argv[6]}, after {sys.argv[7]}")
print(f"{'command':38} {'median s':>9} {'peak MiB':>9}")
for k in times:
    print(f"{k:38} {med[k]:9.2f} {peak[k]:9.1f}")
def ratio(a, b, limit):
    r = med[a] / med[b]
    print(f"  {a} / {b}: {r:.2f}x (goal at most {limit}x: {'yes' if r <= limit else 'NO'})")
print("ratios:")
ratio("veruvizaver (packer)", "tar -xJf (one block)", 0.6)
ratio("veruvizaver (packer)", "xz -T2 -dc | tar -x (packer)", 1.0)
ratio("veruvizaver (one block)", "tar -xJf (one block)", 0.95)
ratio("veruvizaver (one block)", "bsdtar -xf (one block)", 1.0)
ratio("veruvizaver (one block)", "tar -xJf, then sync (one block)", 0.95)
print(f"  flushing tar's files to disk costs "
      f"{med['tar -xJf, then sync (one block)'] - med['tar -xJf (one block)']:.2f} s")
ratio("veruvizaver 5% changed (packer)", "tar -xJf (one block)", 0.15)
ratio("veruvizaver all in place", "xxhsum -H64", 0.7)
ratio("veruvizaver (7z)", "7z x", 1.0)
mem = peak["veruvizaver (one block)"]
print(f"memory: xz decoder needs {xz_need:.1f} MiB; veruvizaver's peak on one block {mem:.1f} MiB "
      f"(at most {xz_need + 16:.1f}: {'yes' if mem <= xz_need + 16 else 'NO'}); "
      f"in parallel {peak['veruvizaver (packer)']:.1f} MiB (at most 160: "
      f"{'yes' if peak['veruvizaver (packer)'] <= 160 else 'NO'})")
one_size, one_time, pack_size, pack_time = sys.argv[8:12]
print(f"layout: xz -6 in one block {int(one_size) / 2**20:.1f} MiB in {float(one_time):.1f} s; "
      f"packer {int(pack_size) / 2**20:.1f} MiB ({int(pack_size) / int(one_size) - 1:+.1%}) "
      f"in {float(pack_time):.1f} s (with digests, several threads)")
PY
