#!/bin/bash
# Fails when the build or the test command uses a file of a Debian package
# that scripts/setup.sh does not install, neither by name nor as a dependency
# of a package it names, nor as part of a minimal Debian 12 system. Such a
# package happens to be on the machine that runs the check, but a fresh
# machine lacks it, and the README's commands fail there.
#
#   scripts/check-setup.sh [BUILD_DIR...]
#
# What it looks at:
#  - the programs that the scripts (scripts/, bench/, tests/, examples/,
#    .ci/) run at a command position, and the first word of the shell
#    commands that the C++ tests run;
#  - for each BUILD_DIR (those that do not exist are skipped): the programs,
#    libraries and CMake packages that its configuration found
#    (CMakeCache.txt), the libraries on its link lines, the headers its
#    compilations read (the compilers' dependency files; `ninja -t deps` for a
#    Ninja tree) and the files of the sample payload;
# and finds the package of each file in dpkg's lists.
#
# The files that the program's own build uses (src/ and examples/ of a tree
# configured without sanitizers, fuzzer or cross compiler, its sample
# payload, scripts/build.sh and scripts/run-sample.sh) must come with the
# group "build" that scripts/run-sample.sh installs; everything else with all
# groups. Files of the source tree, of the build trees and of the
# cache of the Windows libraries (/var/cache/veruvizaver-mingw, built from
# Debian's sources by scripts/windows/deps.sh) are the project's own.
set -euo pipefail
export LC_ALL=C

root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mingw_cache=${VERUVIZAVER_MINGW_CACHE:-/var/cache/veruvizaver-mingw}

# ---------------------------------------------------------------- packages --

sh "$root/scripts/setup.sh" --list build >"$work/roots.build"
sh "$root/scripts/setup.sh" --list >"$work/roots.all"

# Every installed package: name, whether a minimal system has it, what it
# provides, and its dependencies (Pre-Depends and Depends; recommendations
# are not installed by the set-up).
dpkg-query -W -f='${Package}\t${Status}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}, ${Depends}\n' \
    >"$work/installed"

# The packages that a set of roots brings, with a minimal system's
# (essential and required packages, apt and ca-certificates) and what they
# depend on. Of alternatives, the one already present counts, else the
# first, as apt chooses; a virtual package is its installed provider.
closure() {
    awk -F '\t' '
    function strip(d) { sub(/^[ \t]+/, "", d); sub(/[ \t(:].*$/, "", d); return d }
    function add(p) {
        if (p in virtual) p = virtual[p]
        if (!(p in inset)) { inset[p] = 1; queue[++n] = p }
    }
    NR == FNR {
        if ($2 !~ / installed$/) next
        present[$1] = 1
        deps[$1] = $6
        m = split($5, prov, ",")
        for (i = 1; i <= m; i++) { v = strip(prov[i]); if (v != "" && !(v in virtual)) virtual[v] = $1 }
        if ($3 == "yes" || $4 == "required" || $1 == "apt" || $1 == "ca-certificates") base[$1] = 1
        next
    }
    { add($1) }
    END {
        for (p in base) add(p)
        for (k = 1; k <= n; k++) {
            g = split(deps[queue[k]], group, ",")
            for (i = 1; i <= g; i++) {
                a = split(group[i], alt, "|")
                chosen = ""
                for (j = 1; j <= a; j++) {
                    d = strip(alt[j]); if (d == "") continue
                    if (d in virtual) d = virtual[d]
                    if (d in inset) { chosen = d; break }
                    if (chosen == "" && (d in present)) chosen = d
                }
                if (chosen == "") { d = strip(alt[1]); if (d != "") chosen = d }
                if (chosen != "") add(chosen)
            }
        }
        for (p in inset) print p
    }' "$work/installed" "$1"
}
closure "$work/roots.build" >"$work/closure.build"
closure "$work/roots.all" >"$work/closure.all"

# ----------------------------------------------------------- files used --

# Lines "GROUP<TAB>FILE<TAB>WHAT USES IT", GROUP "build" or "all".
used=$work/used
: >"$used"
use() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$used"; }

# Programs by name: lines "GROUP<TAB>NAME<TAB>FILE THAT RUNS IT".
words=$work/words

# The words at a command position of the shell scripts; those of
# scripts/build.sh and scripts/run-sample.sh are the build group's.
{
    for f in "$root"/scripts/*.sh "$root"/scripts/windows/*.sh "$root"/scripts/windows/wine-run \
        "$root"/.ci/run "$root"/bench/*.sh "$root"/examples/*.sh; do
        [ -f "$f" ] && echo "$f"
    done
    find "$root/tests" -name '*.sh'
} | xargs awk -v root="$root/" '
    FNR == 1 {
        file = substr(FILENAME, length(root) + 1)
        group = (file == "scripts/build.sh" || file == "scripts/run-sample.sh") ? "build" : "all"
    }
    {
        line = $0
        sub(/^[ \t]*#.*$/, "", line); sub(/[ \t]#.*$/, "", line)
        # Texts in double quotes that run nothing are words, not commands.
        gsub(/"[^"$`]*"/, "\"\"", line)
        gsub(/\$\(|`|&&|\|\||[|;(){}!]/, " ; ", line)
        n = split(line, w, /[ \t]+/)
        at = 1
        for (i = 1; i <= n; i++) {
            if (w[i] == "") continue
            if (w[i] == ";") { at = 1; continue }
            if (at && w[i] ~ /^(if|then|else|elif|do|while|until|exec|command|time|nice|-n|[0-9]+|xargs|env|sudo)$/) continue
            if (at && w[i] ~ /^[A-Za-z_][A-Za-z0-9_]*=/) continue
            if (at && w[i] ~ /^[A-Za-z0-9][A-Za-z0-9_.+-]*$/) print group "\t" w[i] "\t" file
            at = 0
        }
    }' >"$words"

# The programs that the C++ tests run, or skip a case without: in the tests
# that start processes, each string that is one word, or whose first word
# begins a shell command.
grep -rlE '(popen|run_program|run_shell|run|have_program|on_path)\(' "$root/tests" \
    --include='*.cpp' --include='*.hpp' | xargs -r grep -oE '"(cd [^"&]*&& )?[a-z0-9][a-z0-9_.+-]*[ "]' |
    sed -E "s|^$root/||; s/:\"(cd [^&]*&& )?/\\t/; s/[ \"]\$//" |
    awk -F '\t' '{ print "all\t" $2 "\t" $1 }' >>"$words"

# Each word that names a program in a directory of a fresh machine's PATH.
sort -u "$words" | while IFS=$'\t' read -r group word file; do
    for d in /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin; do
        if [ -f "$d/$word" ] && [ -x "$d/$word" ]; then
            use "$group" "$d/$word" "run by $file"
            break
        fi
    done
done

# A build tree: its cache, link lines, compilations and sample payload.
tree_files() { # DIR
    local dir=$1 name=${1#"$root/"} group f line test_only=false
    # A tree configured for another system, or to check the code with the
    # sanitizers or the fuzzer, is the test command's alone: no part of it
    # is what scripts/run-sample.sh builds.
    grep -qE '^(CMAKE_TOOLCHAIN_FILE:|VERUVIZAVER_(SANITIZE|FUZZ):BOOL=ON$)' "$dir/CMakeCache.txt" &&
        test_only=true
    # CMake's cache: the compiler, and the programs that the project's
    # configuration found. (The libraries found show on the link lines;
    # CMake also notes tools that it happens to find, an archiver or linker
    # it takes when present and does without, and keeps entries of finds
    # that the project no longer makes: those are left out.) The tests' own
    # finds are not the build group's.
    awk -F= '/^[A-Za-z_][A-Za-z0-9_.+-]*:[A-Z]+=\// {
        key = $1; sub(/:.*/, "", key); print key "\t" substr($0, index($0, "=") + 1)
    }' "$dir/CMakeCache.txt" | while IFS=$'\t' read -r key f; do
        case $key in
        CMAKE_CXX_COMPILER | CMAKE_C_COMPILER) group=build ;;
        CMAKE_* | _* | *_DIR | pkgcfg_lib_* | VERUVIZAVER_MINGW_PREFIX) continue ;;
        *GTEST* | *GMOCK* | GTest* | benchmark* | spdlog* | *MOLD* | *CLANG_FORMAT* | *Python*) group=all ;;
        *) group=build ;;
        esac
        $test_only && group=all
        case $f in *.so | *.so.* | *.a | *.dll | *.lib) continue ;; esac
        if [ -f "$f" ] && [ -x "$f" ]; then use "$group" "$f" "found by the configuration of $name ($key)"; fi
    done

    local cxx target
    cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
    # Link lines: the libraries by absolute path, and -lNAME as the compiler
    # finds it.
    {
        find "$dir" -name link.txt -path '*/CMakeFiles/*' | while read -r f; do
            target=${f%/link.txt}; target=${target##*/}; target=${target%.dir}
            # The first word runs the compiler or the archiver: not a library.
            awk -v where="${f#"$dir/"}" -v target="$target" \
                '{ for (i = 2; i <= NF; i++) print where "\t" target "\t" $i }' "$f"
        done
        if [ -f "$dir/build.ninja" ]; then
            awk '/^build .*: CXX_EXECUTABLE_LINKER|^build .*: CXX_STATIC_LIBRARY_LINKER/ {
                    target = $2; sub(/:$/, "", target); next }
                 /^  LINK_LIBRARIES = |^  LINK_FLAGS = / && target != "" {
                    n = split($0, w, " "); for (i = 3; i <= n; i++) print "build.ninja\t" target "\t" w[i] }' \
                "$dir/build.ninja"
        fi
    } | sort -u | while IFS=$'\t' read -r where target word; do
        case $where in src/* | examples/*) group=build ;; *) group=all ;; esac
        $test_only && group=all
        case $word in
        -l*)
            for f in "lib${word#-l}.so" "lib${word#-l}.a"; do
                f=$("$cxx" -print-file-name="$f" 2>/dev/null) || continue
                if [[ $f == /* && -f $f ]]; then use "$group" "$f" "linked by $name: $target"; fi
            done
            ;;
        /*) if [ -f "$word" ]; then use "$group" "$word" "linked by $name: $target"; fi ;;
        esac
    done

    # Headers: the dependency files that the compilers wrote (Makefiles), or
    # ninja's record of them.
    {
        find "$dir" -name '*.o.d' -path '*/CMakeFiles/*' -print0 |
            xargs -0 -r awk '
                FNR == 1 { where = FILENAME }
                { for (i = 1; i <= NF; i++) if ($i ~ /^\//) print where "\t" $i }'
        if [ -f "$dir/build.ninja" ] && command -v ninja >/dev/null; then
            ninja -C "$dir" -t deps 2>/dev/null | awk '
                /^[^ ].*: #deps/ { where = $1; sub(/:$/, "", where); next }
                /^    \// { print where "\t" $1 }'
        fi
    } | awk -F '\t' '!seen[$2]++' | while IFS=$'\t' read -r where f; do
        where=${where#"$dir/"}
        case $where in src/* | examples/*) group=build ;; *) group=all ;; esac
        $test_only && group=all
        use "$group" "${f%:}" "read by $name: ${where%.d}"
    done

    # The files that the sample payload ships.
    if [ -f "$dir/src/sample_payload.json" ]; then
        grep -oE '"/[^"]+"' "$dir/src/sample_payload.json" | tr -d '"' | while read -r f; do
            use build "$f" "shipped by the sample payload of $name"
        done
    fi
}
own_dirs="$root/ $mingw_cache/"
for dir in "$@"; do
    [ -f "$dir/CMakeCache.txt" ] || continue
    dir=$(cd "$dir" && pwd)
    own_dirs="$own_dirs $dir/ $(sed -n 's/^CMAKE_HOME_DIRECTORY:[A-Z]*=//p' "$dir/CMakeCache.txt")/"
    tree_files "$dir"
done

# ------------------------------------------------------ files to packages --

# The project's own files are not looked up. The build group's uses come
# first, so that a fault names what the program's own build needs.
awk -F '\t' -v own="$own_dirs" '
    BEGIN { n = split(own, dirs, " ") }
    {
        for (i = 1; i <= n; i++) if (index($2, dirs[i]) == 1) next
        if ($2 !~ /^\/(tmp|proc|dev)\//) print
    }' "$used" |
    sort -u | sort -s -t "$(printf '\t')" -k1,1r >"$used.system"
# A program outside the system's directories (a user's own installation
# that comes first on this machine's PATH, like a python3 of pyenv) is judged
# by the program of the same name that a fresh machine's PATH finds.
awk -F '\t' '$2 !~ /^\/(usr\/(bin|sbin|lib|lib64|libexec|include|share|src|x86_64-w64-mingw32)|bin|sbin|lib|lib64|etc)\//' \
    "$used.system" | while IFS=$'\t' read -r group f what; do
    [ -x "$f" ] || continue
    for d in /usr/sbin /usr/bin /sbin /bin; do
        if [ -x "$d/${f##*/}" ]; then
            printf '%s\t%s\t%s\n' "$group" "$d/${f##*/}" "$what, as $f here"
            break
        fi
    done
done >"$used.instead"
if [ -s "$used.instead" ]; then
    awk -F '\t' 'NR == FNR { seen[$3] = 1; next } !(($3 ", as " $2 " here") in seen)' \
        "$used.instead" "$used.system" | cat - "$used.instead" >"$used.both"
    mv "$used.both" "$used.system"
fi

# A path as written (with ".." taken out, links kept: the symbolic link
# libz.so is zlib1g-dev's, its target zlib1g's), then with every link
# resolved; each also in its other spelling on a merged /usr (/lib and
# /usr/lib are one directory, but dpkg knows each file under one of them).
cut -f2 "$used.system" | sort -u >"$work/paths"
xargs -r -d '\n' realpath -m -s -- <"$work/paths" >"$work/paths.plain"
xargs -r -d '\n' realpath -m -- <"$work/paths" >"$work/paths.real"
paste "$work/paths" "$work/paths.plain" "$work/paths.real" >"$work/paths.forms"

# dpkg's file lists: path -> package.
find /var/lib/dpkg/info -name '*.list' -print0 | xargs -0 awk '
    FNR == 1 { p = FILENAME; sub(/.*\//, "", p); sub(/\.list$/, "", p); sub(/:.*/, "", p) }
    { print $0 "\t" p }' >"$work/owners"

awk -F '\t' '
    function other(p) {
        if (p ~ /^\/usr\/(lib|lib64|bin|sbin)\//) return substr(p, 5)
        if (p ~ /^\/(lib|lib64|bin|sbin)\//) return "/usr" p
        return ""
    }
    function owner_of(p,   o) {
        if (p in owner) return owner[p]
        o = other(p)
        if (o != "" && (o in owner)) return owner[o]
        return ""
    }
    FILENAME == ARGV[1] { if (!($1 in owner)) owner[$1] = $2; next }
    FILENAME == ARGV[2] {
        o = owner_of($2); if (o == "") o = owner_of($3)
        pkg[$1] = o
        next
    }
    FILENAME == ARGV[3] { inbuild[$1] = 1; next }
    FILENAME == ARGV[4] { inall[$1] = 1; next }
    {
        group = $1; file = $2; what = $3
        p = pkg[file]
        if (p == "") {
            key = "-\t" file
            if (!(key in said)) { said[key] = 1
                printf "no Debian package holds %s (%s): was it installed by hand?\n", file, what }
            next
        }
        if (!(p in inall)) {
            key = "all\t" p
            if (!(key in said)) { said[key] = 1
                printf "scripts/setup.sh does not install %s, which holds %s (%s)\n", p, file, what }
        } else if (group == "build" && !(p in inbuild)) {
            key = "build\t" p
            if (!(key in said)) { said[key] = 1
                printf "the group \"build\" of scripts/setup.sh (what scripts/run-sample.sh installs) does not bring %s, which holds %s (%s)\n", p, file, what }
        }
    }' "$work/owners" "$work/paths.forms" "$work/closure.build" "$work/closure.all" "$used.system" \
    >"$work/faults"

checked=$(cut -f2 "$used.system" | sort -u | wc -l)
if [ -s "$work/faults" ]; then
    sed 's/^/check-setup: /' "$work/faults" >&2
    echo "check-setup: add the package to its group in scripts/setup.sh" >&2
    exit 1
fi
echo "check-setup: $checked system files used by the scripts${*:+ and $*}: all come with scripts/setup.sh."
