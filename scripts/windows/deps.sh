#!/usr/bin/env bash
# Installs the Windows cross toolchain and Wine (the group "windows" of
# scripts/setup.sh), and builds the libraries that the project links as
# static Windows libraries from Debian's own source packages (the message
# digests come from the system's CNG there, so OpenSSL is not needed), into a prefix outside the checkout that later runs reuse:
#
#   $VERUVIZAVER_MINGW_CACHE/<key>     (default cache: /var/cache/veruvizaver-mingw)
#
# The key covers the source versions of the libraries, the compiler and
# runtime versions, this file and the toolchain file, so a change to any of
# them builds a new prefix. The last line printed is the prefix.
#
#   scripts/windows/deps.sh            # everything; quick when the prefix is complete
#
# Builds run under `nice` with JOBS (default 2) jobs.
#
# Met on the way (Debian 12):
#  * expat 2.5.0's CVE patches test "#if XML_DTD == 1" while its CMake header
#    defines XML_DTD empty; the header template is patched.
#  * libarchive 3.6.2's CMake stops with "libgcc not found." unless
#    POSIX_REGEX_LIB=NONE; its include checks need the prefix given with -I;
#    the lzma_stream_encoder_mt check does not link liblzma (preset); it always
#    builds a DLL too, so only the static target is built.
#  * Debian's security source mirror may not have the newest source version;
#    the older versions that apt-cache showsrc lists are tried next.
#  * GCC's libbacktrace (call traces from the program's own DWARF line
#    tables, as on Linux; DbgHelp reads no DWARF) is not packaged for
#    mingw-w64: it is built from Debian's gcc-N-source, whose tarball is read
#    for just the directories that its configure script needs.
#  * The static libraries need LZMA_API_STATIC, LIBARCHIVE_STATIC and
#    UTF8PROC_STATIC in their users; the pkg-config files written here carry
#    those and every private library. zlib is named by its archive file:
#    "-lz" would link Debian's import library of zlib1.dll.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
CACHE=${VERUVIZAVER_MINGW_CACHE:-/var/cache/veruvizaver-mingw}
JOBS=${JOBS:-2}
TRIPLET=x86_64-w64-mingw32
TOOLCHAIN=$here/toolchain.cmake

# Debian source package of each library, named by a binary package that
# carries its version.
SOURCES="xxhash:libxxhash-dev xz-utils:liblzma-dev bzip2:libbz2-dev expat:libexpat1-dev
  libarchive:libarchive-dev utf8proc:libutf8proc-dev"

log() { printf '=== [%s] %s\n' "$(date +%T)" "$*" >&2; }
die() { printf 'ERROR: %s\n' "$*" >&2; exit 1; }

source_version() { dpkg-query -W -f='${source:Version}' "$1"; }

# The GCC source package of the cross compiler's major version, and the
# version the mirrors offer.
gcc_source() { echo "gcc-$($TRIPLET-gcc-posix -dumpversion | cut -d- -f1 | cut -d. -f1)-source"; }
candidate_version() { apt-cache policy "$1" | awk '/Candidate:/ {print $2}'; }

cache_key() {
    local entry
    {
        for entry in $SOURCES; do
            echo "${entry%%:*}=$(source_version "${entry#*:}")"
        done
        for p in g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev googletest \
                 nlohmann-json3-dev; do
            echo "$p=$(source_version "$p")"
        done
        echo "$(gcc_source)=$(candidate_version "$(gcc_source)")"
        cat "$0" "$TOOLCHAIN"
    } | sha256sum | cut -c1-16
}

have_deb_src() {
    grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/
}

add_deb_src() {
    have_deb_src && return 0
    log "adding source entries for the configured Debian mirrors"
    local f tmp
    tmp=$(mktemp)
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # only Debian's own entries: other vendors publish no sources
        grep -q 'debian' "$f" || continue
        sed 's/^Types:.*$/Types: deb-src/' "$f"
        echo
    done > "$tmp"
    chmod 644 "$tmp"
    mv "$tmp" /etc/apt/sources.list.d/zz-veruvizaver-deb-src.sources
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list \
            > /etc/apt/sources.list.d/zz-veruvizaver-deb-src.list
    fi
    apt-get update -q >/dev/null
}

# Unpacks the source package at the installed version (else the newest one
# the mirrors have) under $SRC and prints its directory.
fetch_source() {
    local pkg=$1 version=$2 d v
    d=$(ls -d "$SRC/$pkg-"[0-9]*/ 2>/dev/null | sort -V | tail -1 || true)
    if [ -z "$d" ]; then
        add_deb_src
        (cd "$SRC" && apt-get source -q "$pkg=$version" >/dev/null 2>&1) || {
            for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/{print $2}' | sort -u -r -V); do
                if (cd "$SRC" && apt-get source -q "$pkg=$v" >/dev/null 2>&1); then
                    log "note: $pkg $version not on the mirror, built $v"
                    break
                fi
            done
        }
        d=$(ls -d "$SRC/$pkg-"[0-9]*/ 2>/dev/null | sort -V | tail -1 || true)
        [ -n "$d" ] || die "apt-get source $pkg failed for every version"
    fi
    echo "${d%/}"
}

src_of() {
    local entry
    for entry in $SOURCES; do
        if [ "${entry%%:*}" = "$1" ]; then
            fetch_source "$1" "$(source_version "${entry#*:}")"
            return
        fi
    done
    die "no source package $1"
}

cmake_dep() { # name srcdir [cmake args...]
    local name=$1 src=$2
    shift 2
    nice -n 19 cmake -G Ninja -S "$src" -B "$BLD/$name" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DVERUVIZAVER_MINGW_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@" > "$BLD/$name.log" 2>&1 &&
        nice -n 19 cmake --build "$BLD/$name" -j "$JOBS" >> "$BLD/$name.log" 2>&1 &&
        cmake --install "$BLD/$name" >> "$BLD/$name.log" 2>&1 ||
        { tail -30 "$BLD/$name.log" >&2; die "$name failed, see $BLD/$name.log"; }
}

# A static library of one or a few C files: name "sources" [cflags].
c_archive() {
    local name=$1 sources=$2 cflags=${3:-} f objects=""
    mkdir -p "$BLD/$name"
    for f in $sources; do
        nice -n 19 $TRIPLET-gcc-posix -O2 $cflags -c "$f" \
            -o "$BLD/$name/$(basename "$f" .c).o" || die "$name: $f failed"
        objects="$objects $BLD/$name/$(basename "$f" .c).o"
    done
    rm -f "$PREFIX/lib/lib$name.a"
    mkdir -p "$PREFIX/lib"
    # shellcheck disable=SC2086
    $TRIPLET-ar rcs "$PREFIX/lib/lib$name.a" $objects
}

# pkg-config file relative to its own directory: name version cflags libs [private]
pc_file() {
    mkdir -p "$PREFIX/lib/pkgconfig"
    cat > "$PREFIX/lib/pkgconfig/$1.pc" <<EOF
prefix=\${pcfiledir}/../..
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: $1
Description: $1 (static, Windows)
Version: $2
Cflags: -I\${includedir} $3
Libs: -L\${libdir} $4
Libs.private: ${5:-}
EOF
}

dep_xxhash() {
    local s; s=$(src_of xxhash)
    c_archive xxhash "$s/xxhash.c" "-DXXH_STATIC_LINKING_ONLY"
    install -D -m644 "$s/xxhash.h" "$PREFIX/include/xxhash.h"
    pc_file libxxhash "$(source_version libxxhash-dev)" "" "-lxxhash"
}

dep_xz() {
    cmake_dep xz "$(src_of xz-utils)" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF
    pc_file liblzma "$(source_version liblzma-dev)" "-DLZMA_API_STATIC" "-llzma"
}

dep_bzip2() { # Debian's patched Makefile wants a shared library for 'all'
    local s; s=$(src_of bzip2)
    rm -rf "$BLD/bzip2" && cp -a "$s" "$BLD/bzip2"
    nice -n 19 make -C "$BLD/bzip2" -j "$JOBS" CC=$TRIPLET-gcc-posix AR=$TRIPLET-ar \
        RANLIB=$TRIPLET-ranlib CFLAGS="-O2 -D_FILE_OFFSET_BITS=64" libbz2.a \
        > "$BLD/bzip2.log" 2>&1 || die "bzip2 failed, see $BLD/bzip2.log"
    install -D -m644 "$BLD/bzip2/bzlib.h" "$PREFIX/include/bzlib.h"
    install -D -m644 "$BLD/bzip2/libbz2.a" "$PREFIX/lib/libbz2.a"
}

dep_expat() {
    local s; s=$(src_of expat)/expat
    sed -i -e 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' \
        -e 's/^#cmakedefine XML_NS$/#cmakedefine XML_NS 1/' "$s/expat_config.h.cmake"
    cmake_dep expat "$s" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_DOCS=OFF \
        -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_TOOLS=OFF \
        -DEXPAT_BUILD_PKGCONFIG=OFF
}

dep_libarchive() {
    local s b=$BLD/libarchive
    s=$(src_of libarchive)
    nice -n 19 cmake -G Ninja -S "$s" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DVERUVIZAVER_MINGW_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" \
        -DCMAKE_C_FLAGS="-DXML_STATIC -DLZMA_API_STATIC -I$PREFIX/include" \
        -DPOSIX_REGEX_LIB=NONE -DHAVE_LZMA_STREAM_ENCODER_MT=1 \
        -DENABLE_LZMA=ON -DENABLE_BZip2=ON -DENABLE_ZLIB=ON -DENABLE_EXPAT=ON -DENABLE_CNG=OFF \
        -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_LIBB2=OFF \
        -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_ZSTD=OFF -DENABLE_LIBXML2=OFF \
        -DENABLE_PCREPOSIX=OFF -DENABLE_LIBGCC=OFF -DENABLE_ICONV=OFF -DENABLE_ACL=OFF \
        -DENABLE_XATTR=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
        -DENABLE_TEST=OFF -DENABLE_WERROR=OFF > "$b.log" 2>&1 ||
        { tail -30 "$b.log" >&2; die "libarchive configure failed"; }
    local h
    for h in LZMA ZLIB BZLIB EXPAT; do
        grep -q "^#define HAVE_${h}_H 1" "$b/config.h" || die "libarchive: no ${h} support"
    done
    nice -n 19 cmake --build "$b" -j "$JOBS" --target archive_static >> "$b.log" 2>&1 ||
        die "libarchive build failed, see $b.log"
    install -D -m644 "$s/libarchive/archive.h" "$PREFIX/include/archive.h"
    install -D -m644 "$s/libarchive/archive_entry.h" "$PREFIX/include/archive_entry.h"
    install -D -m644 "$b/libarchive/libarchive_static.a" "$PREFIX/lib/libarchive.a"
    pc_file libarchive "$(source_version libarchive-dev)" "-DLIBARCHIVE_STATIC" "-larchive" \
        "-lexpat -llzma -lbz2 -l:libz.a -lbcrypt"
}

dep_utf8proc() {
    local s; s=$(src_of utf8proc)
    c_archive utf8proc "$s/utf8proc.c" "-DUTF8PROC_STATIC"
    install -D -m644 "$s/utf8proc.h" "$PREFIX/include/utf8proc.h"
    pc_file libutf8proc "$(source_version libutf8proc-dev)" "-DUTF8PROC_STATIC" "-lutf8proc"
}

dep_libbacktrace() {
    local pkg s b=$BLD/libbacktrace
    pkg=$(gcc_source)
    s=$SRC/$pkg-$(candidate_version "$pkg")
    if [ ! -e "$s/.complete" ]; then
        rm -rf "$s" && mkdir -p "$s"
        (cd "$s" && apt-get download -q "$pkg=$(candidate_version "$pkg")" >/dev/null 2>&1) ||
            die "apt-get download $pkg failed"
        dpkg-deb --fsys-tarfile "$s"/*.deb |
            tar -xO --wildcards './usr/src/gcc-*/gcc-*-dfsg.tar.xz' |
            xz -dc | tar -x -C "$s" --strip-components=1 --wildcards \
                '*/libbacktrace/*' '*/config/*' '*/include/*' '*/config.guess' '*/config.sub' \
                '*/install-sh' '*/ltmain.sh' '*/missing' '*/compile' '*/depcomp' \
                '*/mkinstalldirs' '*/test-driver' '*/ar-lib' ||
            die "unpacking libbacktrace from $pkg failed"
        rm -f "$s"/*.deb
        touch "$s/.complete"
    fi
    rm -rf "$b" && mkdir -p "$b"
    (cd "$b" && nice -n 19 "$s/libbacktrace/configure" --host=$TRIPLET --prefix="$PREFIX" \
        CC=$TRIPLET-gcc-posix CFLAGS=-O2 && nice -n 19 make -j "$JOBS") \
        > "$b.log" 2>&1 || { tail -30 "$b.log" >&2; die "libbacktrace failed, see $b.log"; }
    # Built inside GCC's tree it installs nothing of its own.
    install -D -m644 "$b/.libs/libbacktrace.a" "$PREFIX/lib/libbacktrace.a"
    install -D -m644 "$s/libbacktrace/backtrace.h" "$PREFIX/include/backtrace.h"
    install -D -m644 "$b/backtrace-supported.h" "$PREFIX/include/backtrace-supported.h"
    # backtrace.h takes uintptr_t from it where glibc's headers are missing.
    install -D -m644 "$b/gstdint.h" "$PREFIX/include/gstdint.h"
}

dep_googletest() {
    cmake_dep googletest /usr/src/googletest -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON
}

dep_nlohmann() { # header-only: the headers and CMake files of the Debian package
    rm -rf "$PREFIX/include/nlohmann" "$PREFIX/share/cmake/nlohmann_json"
    mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
    cp -a /usr/include/nlohmann "$PREFIX/include/"
    cp -a /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
}

main() {
    # The cross toolchain, Wine and the libraries whose sources are built.
    sh "$here/../setup.sh" build windows >&2
    local key; key=$(cache_key)
    PREFIX=$CACHE/$key
    SRC=$CACHE/src
    BLD=$CACHE/work/$key
    if [ ! -e "$PREFIX/.complete" ]; then
        mkdir -p "$PREFIX" "$SRC" "$BLD"
        # The sources first, one at a time, as apt's lists are shared; then
        # two lanes of builds side by side, so that one's configure checks
        # (one process at a time) run beside the other's compilations.
        # libarchive comes after the libraries it links.
        local entry lane_a lane_b
        for entry in $SOURCES; do src_of "${entry%%:*}" >/dev/null; done
        build_lane xz bzip2 expat libarchive &
        lane_a=$!
        build_lane xxhash utf8proc libbacktrace googletest nlohmann &
        lane_b=$!
        wait "$lane_a" || { wait "$lane_b" || true; die "building the libraries failed"; }
        wait "$lane_b" || die "building the libraries failed"
        touch "$PREFIX/.complete"
        rm -rf "$BLD"
    fi
    echo "$PREFIX"
}

# Builds the named libraries in turn, skipping those already built.
build_lane() {
    local d t0
    for d in "$@"; do
        [ -e "$PREFIX/.built-$d" ] && continue
        log "building $d"
        t0=$SECONDS
        "dep_$d"
        touch "$PREFIX/.built-$d"
        log "$d took $((SECONDS - t0)) s"
    done
}

main "$@"
