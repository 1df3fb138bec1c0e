#!/bin/sh
# Configures and builds one build tree: scripts/build.sh DIR [CMAKE OPTIONS...]
# With VERUVIZAVER_CHECK_SETUP=1 (scripts/test.sh), the tree's use of the
# system's packages is checked after configuring (the libraries and programs
# found, the link lines) and again after building (the headers read).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
[ "${VERUVIZAVER_CHECK_SETUP:-0}" = 1 ] && bash "$root/scripts/check-setup.sh" "$dir"
cmake --build "$dir" -j "$(nproc)"
[ "${VERUVIZAVER_CHECK_SETUP:-0}" = 1 ] && bash "$root/scripts/check-setup.sh" "$dir"
exit 0
