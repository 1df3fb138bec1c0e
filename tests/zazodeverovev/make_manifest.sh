#!/bin/sh
# Writes a manifest of the regular files below SOURCE_DIR to standard
# output, independently of the program: sizes and times from stat, digests
# from xxhsum, times in the local zone with 6 fraction digits.
#   make_manifest.sh SOURCE_DIR ARCHIVE_FILE ARCHIVE_TYPE
set -eu
src=$1
archive=$2
type=$3
cd "$src"
printf '{\n    "app_name": "Tessel",\n    "app_version": {"major": 1, "minor": 0, "patch": null},\n'
printf '    "archive_file": "%s",\n    "archive_type": "%s",\n    "binaries": {' "$archive" "$type"
sep=""
find . -type f | LC_ALL=C sort | while IFS= read -r f; do
    name=${f#./}
    size=$(stat -c %s "$f")
    mtime=$(stat -c %.9Y "$f")
    stamp=$(date -d "@$mtime" '+%Y-%m-%d %H:%M:%S.%6N%:z')
    hash=$(xxhsum -H64 "$f" | cut -d' ' -f1)
    printf '%s\n        "%s": {"size": %s, "hash": "%s", "mtime": "%s"}' "$sep" "$name" "$size" "$hash" "$stamp"
    sep=","
done
printf '\n    }\n}\n'
