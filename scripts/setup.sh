#!/bin/sh
# Installs the Debian packages the project needs, on a minimal Debian 12
# machine where nothing else may be assumed (no compiler, make, pkg-config,
# python3 or git). Runs as root; running it again changes nothing.
#
#   sh scripts/setup.sh [GROUP...]         install the groups (default: all)
#   sh scripts/setup.sh --list [GROUP...]  print their packages, one a line
#
# Groups:
#   build    build the program, the packer, the framework and its example,
#            and pack the sample payload (scripts/run-sample.sh)
#   test     the tests of both Linux builds (g++ and clang with sanitizers),
#            the package check, fuzzing, formatting and the benchmarks
#   windows  the mingw-w64 cross build, Wine, and what builds the static
#            Windows libraries from Debian's sources (scripts/windows/deps.sh)
#
# scripts/check-setup.sh fails when a build uses a package that these lists
# (with what their packages depend on) do not bring.
set -eu

# The static libarchive of the program needs zlib, libxml2 and nettle beside
# its own library; ccache, which the build uses when it is installed, spares
# repeated builds their compilations; `file` is what CPack's Debian generator
# runs.
build_packages="build-essential cmake pkg-config ca-certificates
  libarchive-dev liblzma-dev zlib1g-dev libbz2-dev libxml2-dev nettle-dev
  libxxhash-dev libssl-dev nlohmann-json3-dev libutf8proc-dev libexpat1-dev
  xz-utils xxhash libarchive-tools ccache"
# The extraction tests run the program in a PID namespace of its own
# (unshare, util-linux) and on a small file system on a loop device (losetup,
# mount; mkfs.ext4, e2fsprogs).
test_packages="libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev
  bzip2 p7zip-full tar file time bc tmux hyperfine python3 util-linux mount e2fsprogs
  clang-16 libclang-rt-16-dev clang-format-14 mold"
windows_packages="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev wine wine64
  ninja-build dpkg-dev make googletest"

packages_of() {
    case $1 in
    build) echo "$build_packages" ;;
    test) echo "$test_packages" ;;
    windows) echo "$windows_packages" ;;
    all) echo "$build_packages $test_packages $windows_packages" ;;
    *) echo "setup.sh: no group '$1' (build, test, windows, all)" >&2; exit 2 ;;
    esac
}

list=false
if [ "${1:-}" = "--list" ]; then
    list=true
    shift
fi
[ $# -gt 0 ] || set -- all
packages=""
for group in "$@"; do
    packages="$packages $(packages_of "$group")"
done

if $list; then
    # shellcheck disable=SC2086
    printf '%s\n' $packages | sort -u
    exit 0
fi

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    apt-get install -y --no-install-recommends $missing
fi
