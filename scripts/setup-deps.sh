#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need, and builds
# libjpeg-turbo from Debian's own source package as a static, position-
# independent library with the version-8 interface, 64-bit and 32-bit. For
# the 32-bit x86 preset it unpacks Debian's i386 libraries and JDK into a
# private root, .deps/i386-root, without installing them: installed
# system-wide they would upgrade the system's own amd64 packages to match.
# Safe to run again: each step is skipped when its result is already there.
#
# While another package manager holds apt's or dpkg's lock, the script
# waits for it (VPC_APT_LOCK_WAIT seconds at most, 900 by default).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache="$root/.deps"
mkdir -p "$cache"
lock_wait=${VPC_APT_LOCK_WAIT:-900}

# apt-get, waiting for another package manager's lock: dpkg's own locks
# through DPkg::Lock::Timeout, and the lists and archive locks, which
# apt-get does not wait for, by trying again every 5 seconds.
apt_get() {
  local deadline=$((SECONDS + lock_wait)) err rc said=""
  err=$(mktemp)
  while :; do
    rc=0
    apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$err" || rc=$?
    if [ $rc -ne 0 ] && [ $SECONDS -lt $deadline ] && grep -q 'Could not get lock\|Unable to lock' "$err"; then
      [ -n "$said" ] || echo "setup-deps: waiting for another package manager's lock" >&2
      said=1
      sleep 5
      continue
    fi
    cat "$err" >&2
    rm -f "$err"
    return $rc
  done
}

packages=(
  build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev
  gcc-multilib g++-multilib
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
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The i386 packages of the 32-bit build: the libraries it links and their
# own dependencies, GoogleTest, OpenSSL for the tests, and the JDK whose VM
# plays the app. Fetched through a private apt set-up (the system's sources,
# the i386 architecture, lists and cache under .deps/apt-i386), so that the
# system's apt and dpkg set-up stay as they are; apt checks each package
# against the signed archive lists as it downloads it.
i386_packages=(
  libpng-dev libpng16-16 libtiff-dev libtiff6 libtiffxx6 libgif-dev libgif7
  zlib1g-dev zlib1g libjbig-dev libjbig0 liblzma5 libzstd1 libdeflate0 liblerc4
  libwebp7 libjpeg62-turbo libgtest-dev libgmock-dev libssl-dev libssl3
  openjdk-17-jdk-headless openjdk-17-jre-headless
)
i386_root="$cache/i386-root"
if [ "$(cat "$i386_root/.packages" 2>/dev/null)" != "${i386_packages[*]}" ]; then
  i386_apt="$cache/apt-i386"
  mkdir -p "$i386_apt/lists/partial" "$i386_apt/cache/archives/partial"
  # Run as root: the folders are not the _apt user's.
  i386_opts=(-o APT::Architecture=i386 -o APT::Architectures=i386 -o "Dir::State::Lists=$i386_apt/lists"
             -o "Dir::Cache=$i386_apt/cache" -o Dir::State::status=/dev/null -o APT::Sandbox::User=root)
  apt_get "${i386_opts[@]}" update -qq
  rm -rf "$i386_apt/debs" "$i386_root"
  mkdir -p "$i386_apt/debs"
  (cd "$i386_apt/debs" && apt_get "${i386_opts[@]}" download -qq "${i386_packages[@]}")
  for deb in "$i386_apt/debs"/*.deb; do dpkg-deb -x "$deb" "$i386_root"; done
  # Absolute links (libz.so, the JDK's jvm.cfg and conf files) name files of
  # an installed system; those the root holds itself are pointed into it.
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    if [ -e "$i386_root$target" ] || [ -L "$i386_root$target" ]; then ln -srfn "$i386_root$target" "$link"; fi
  done < <(find "$i386_root" -type l -lname '/*' -print0)
  echo "${i386_packages[*]}" >"$i386_root/.packages"
  echo "setup-deps: i386 libraries unpacked into $i386_root"
fi

# libjpeg-turbo from Debian's source package, through a private sources list
# so that the system's apt set-up stays as it is; built 64-bit and, with the
# 32-bit toolchain file, 32-bit.
build_libjpeg_turbo() {
  local prefix=$1
  shift
  if [ -f "$prefix/lib/libjpeg.a" ] && grep -q 'JPEG_LIB_VERSION  *80' "$prefix/include/jconfig.h" 2>/dev/null; then
    return
  fi
  local suite apt_dir dsc
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  apt_dir="$cache/apt"
  mkdir -p "$apt_dir/lists/partial" "$cache/src"
  echo "deb-src http://deb.debian.org/debian $suite main" >"$apt_dir/sources.list"
  local apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
                  -o "Dir::State::Lists=$apt_dir/lists" -o APT::Sandbox::User=root)
  if ! ls "$cache"/src/libjpeg-turbo_*.dsc >/dev/null 2>&1; then
    apt_get "${apt_opts[@]}" update -qq
    (cd "$cache/src" && apt_get "${apt_opts[@]}" source --download-only -qq libjpeg-turbo)
  fi
  dsc=$(ls "$cache"/src/libjpeg-turbo_*.dsc | head -n 1)
  rm -rf "$cache/src/tree" "$cache/src/build"
  dpkg-source --no-check -x "$dsc" "$cache/src/tree" >/dev/null
  cmake -S "$cache/src/tree" -B "$cache/src/build" -G Ninja "$@" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
    -DWITH_JPEG8=ON -DWITH_TURBOJPEG=OFF -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DWITH_SIMD=ON >/dev/null
  cmake --build "$cache/src/build" >/dev/null
  cmake --install "$cache/src/build" >/dev/null
  [ -f "$prefix/lib/libjpeg.a" ] || { echo "setup-deps: libjpeg.a missing after install" >&2; exit 1; }
  rm -rf "$cache/src/tree" "$cache/src/build"
  echo "setup-deps: libjpeg-turbo built into $prefix"
}
build_libjpeg_turbo "$cache/libjpeg-turbo"
build_libjpeg_turbo "$cache/libjpeg-turbo-i386" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-x86-32.cmake"
