#!/bin/sh
# Fails when a C++ file of the tree differs from what clang-format makes of
# it with the tree's .clang-format, and names the command that fixes it.
# The version is fixed, since each version formats a little differently.
#   usage: scripts/check-format.sh [--fix]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
format=${CLANG_FORMAT:-clang-format-14}
cd "$root"
files=$(find bench examples fuzz src tests -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) |
    LC_ALL=C sort)
if [ "${1:-}" = "--fix" ]; then
    # shellcheck disable=SC2086
    exec "$format" -i $files
fi
# shellcheck disable=SC2086
differing=$("$format" --dry-run $files 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: .*code should be clang-formatted.*/\1/p' | uniq)
if [ -n "$differing" ]; then
    echo "These files are not formatted as .clang-format says:" >&2
    printf '  %s\n' $differing >&2
    echo "Fix them with: sh scripts/check-format.sh --fix" >&2
    exit 1
fi
echo "Format check passed."
