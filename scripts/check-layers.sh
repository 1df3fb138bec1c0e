#!/bin/sh
# Fails when a file of the framework (src/Core, src/Common, src/Halvern)
# includes a header of a layer above its own, or of the program. The layers, from the
# bottom up, are drawn in docs/architecture.md; the few modules that sit in
# the layer of what they use rather than in the one of their folder are
# listed first in `layer` below.
#   usage: scripts/check-layers.sh [source directory, default: the tree's src]
set -eu
src=${1:-$(cd "$(dirname "$0")/.." && pwd)/src}
cd "$src"
find Core Common Halvern \( -name '*.hpp' -o -name '*.cpp' \) -print | LC_ALL=C sort |
    xargs awk '
    # The layer of a module path (relative to src, without extension).
    function layer(path) {
        if (path == "Core/Logging/configure_logging") return 4
        if (path ~ /^Core\/App\/(confidential_data|format_template|types)$/) return 1
        if (path == "Core/run_main") return 3
        if (path ~ /^Halvern\//) return 6
        if (path ~ /^Core\/CmdLine\//) return 5
        if (path ~ /^Core\/App\//) return 4
        if (path ~ /^(Core\/Logging|Common)\//) return 3
        if (path ~ /^Core\/Yaml\//) return 2
        if (path ~ /^Core\//) return 1
        return 9
    }
    function module(file) { sub(/\.[^.\/]*$/, "", file); return file }
    BEGIN {
        split("base Yaml Logging App CmdLine echo", names, " ")
        names[9] = "the program"
        failed = 0
    }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
        split($0, part, "\"")
        from = layer(module(FILENAME))
        to = layer(module(part[2]))
        if (to > from) {
            printf "src/%s:%d: %s may not include %s (%s)\n", FILENAME, FNR, names[from],
                   part[2], names[to] > "/dev/stderr"
            failed = 1
        }
    }
    END {
        if (failed) {
            print "Includes against the layers of docs/architecture.md: move the code or the include." > "/dev/stderr"
            exit 1
        }
        print "Layers: every include of the framework goes down or sideways."
    }'
