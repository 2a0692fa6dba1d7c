#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs every test of
# the default, asan, x86-32 (32-bit x86) and unsigned-char presets, and the
# bounded fuzz runs. Builds and tests use every core unless VPC_JOBS says
# how many.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup-deps.sh
export JAVA_HOME=${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}
jobs=${VPC_JOBS:-$(nproc)}
for preset in default asan x86-32 unsigned-char fuzz; do
  echo "== preset $preset"
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  built=$SECONDS
  ctest --preset "$preset" -j "$jobs"
  echo "== preset $preset: built in $((built - start)) s, tested in $((SECONDS - built)) s"
done
