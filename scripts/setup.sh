#!/bin/sh
# Installs every Debian package that building, testing and benchmarking need.
# Runs as root on a fresh Debian 12 machine; running it again changes nothing.
set -eu
packages="build-essential cmake pkg-config ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  libarchive-dev liblzma-dev libxxhash-dev libssl-dev libbz2-dev libyaml-cpp-dev
  nlohmann-json3-dev libutf8proc-dev libexpat1-dev libspdlog-dev
  xz-utils bzip2 xxhash libarchive-tools p7zip-full tar time bc tmux hyperfine python3
  clang-16 libclang-rt-16-dev clang-format-14 mold"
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
