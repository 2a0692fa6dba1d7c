#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need, and builds
# libjpeg-turbo from Debian's own source package as a static, position-
# independent library with the version-8 interface. Safe to run again: each
# step is skipped when its result is already there.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache="$root/.deps"
mkdir -p "$cache"

packages=(
  build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless junit4
  libpng-dev libtiff-dev libgif-dev zlib1g-dev
  libjbig-dev libssl-dev libjpeg-turbo-progs libtiff-tools netpbm
  nasm dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# libjpeg-turbo from Debian's source package, through a private sources list
# so that the system's apt set-up stays as it is.
jt_prefix="$cache/libjpeg-turbo"
if [ ! -f "$jt_prefix/lib/libjpeg.a" ] || ! grep -q 'JPEG_LIB_VERSION  *80' "$jt_prefix/include/jconfig.h" 2>/dev/null; then
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  apt_dir="$cache/apt"
  mkdir -p "$apt_dir/lists/partial" "$cache/src"
  echo "deb-src http://deb.debian.org/debian $suite main" >"$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o "Dir::State::Lists=$apt_dir/lists")
  if ! ls "$cache"/src/libjpeg-turbo_*.dsc >/dev/null 2>&1; then
    apt-get "${apt_opts[@]}" update -qq
    (cd "$cache/src" && apt-get "${apt_opts[@]}" source --download-only -qq libjpeg-turbo)
  fi
  dsc=$(ls "$cache"/src/libjpeg-turbo_*.dsc | head -n 1)
  rm -rf "$cache/src/tree" "$cache/src/build"
  dpkg-source --no-check -x "$dsc" "$cache/src/tree" >/dev/null
  cmake -S "$cache/src/tree" -B "$cache/src/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$jt_prefix" -DCMAKE_INSTALL_LIBDIR="$jt_prefix/lib" \
    -DWITH_JPEG8=ON -DWITH_TURBOJPEG=OFF -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DWITH_SIMD=ON >/dev/null
  cmake --build "$cache/src/build" >/dev/null
  cmake --install "$cache/src/build" >/dev/null
  [ -f "$jt_prefix/lib/libjpeg.a" ] || { echo "setup-deps: libjpeg.a missing after install" >&2; exit 1; }
  rm -rf "$cache/src/tree" "$cache/src/build"
  echo "setup-deps: libjpeg-turbo built into $jt_prefix"
fi
