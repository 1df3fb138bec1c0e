#!/bin/sh
# Checks what a build directory ships, each time in a fresh directory:
# 1. `cmake --install` of the framework: the versioned libraries, headers
#    without the private detail ones (and none including a header that is
#    not installed) and the package VeruvizaverCore, on which the example
#    tool of examples/consumer builds and runs;
# 2. docs/guide.md: its tool is built on a fresh installation with the
#    guide's own commands, and every command of the guide runs with the
#    output the guide shows (scripts/check-guide.py);
# 3. the Debian package of `cpack -G DEB`, unpacked with `dpkg -x`, whose
#    `veruvizaver --help` runs.
#   usage: scripts/check-package.sh BUILD_DIR
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --component Development
headers=$prefix/include/veruvizaver-core
for f in lib/libveruvizaver-core.a lib/libveruvizaver-echo.a \
    lib/cmake/VeruvizaverCore/VeruvizaverCoreConfig.cmake \
    lib/cmake/VeruvizaverCore/VeruvizaverCoreConfigVersion.cmake \
    include/veruvizaver-core/Core/value.hpp; do
    [ -f "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
if find "$headers/Core" "$headers/Common" -name detail | grep .; then
    echo "private detail headers were installed" >&2
    exit 1
fi
# Every quoted include of an installed header is installed too.
missing=$(cd "$headers" && find . -name '*.hpp' -print | xargs awk '
    /^[ \t]*#[ \t]*include[ \t]*"/ { split($0, part, "\""); print FILENAME ": " part[2] }' |
    while read -r file header; do
        [ -f "$headers/$header" ] || echo "$file $header"
    done)
if [ -n "$missing" ]; then
    echo "installed headers include headers that are not installed:" >&2
    echo "$missing" >&2
    exit 1
fi

# The example tool, configured from scratch against the installed package.
cmake -S "$root/examples/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/consumer" -j 2
if grep -rq "$root/src/" "$work/consumer" || ! grep -rq "$headers" "$work/consumer"; then
    echo "the example tool was built against the source tree" >&2
    exit 1
fi
help=$("$work/consumer/greeter" --help)
echo "$help"
echo "$help" | grep -q '^Usage: greeter \[OPTIONS\] COMMAND \[ARGS\]\.\.\.' ||
    { echo "greeter --help: not the framework's help" >&2; exit 1; }
echo "$help" | grep -q 'hello *Greet NAME' ||
    { echo "greeter --help: the command is missing" >&2; exit 1; }
greeting=$("$work/consumer/greeter" hello World)
[ "$greeting" = "Hello, World!" ] ||
    { echo "greeter hello World: '$greeting'" >&2; exit 1; }

# The guide's tool, on a fresh installation of its own.
python3 "$root/scripts/check-guide.py" --build "$build"

# The Debian package of the program and the packer.
(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(find "$work/deb" -maxdepth 1 -name '*.deb')
dpkg-deb --field "$deb" Package Version Depends
dpkg -x "$deb" "$work/root"
"$work/root/usr/bin/veruvizaver" --help >/dev/null
[ -x "$work/root/usr/bin/veruvizaver-pack" ] ||
    { echo "the package lacks veruvizaver-pack" >&2; exit 1; }
echo "Package checks passed."
