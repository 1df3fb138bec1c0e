#!/bin/sh
# Sets up the machine, builds the program with its sample payload and installs
# the sample into DEST_DIR (default /tmp/tessel).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/setup.sh" build
sh "$root/scripts/build.sh" "$root/build" -DVERUVIZAVER_TESTS=OFF
exec "$root/build/src/veruvizaver" extract "${1:-/tmp/tessel}"
