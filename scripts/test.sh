#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs every test of
# the default, asan and x86-32 (32-bit x86) presets, and the bounded fuzz
# runs. Builds and tests use every core unless VPC_JOBS says how many.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup-deps.sh
export JAVA_HOME=${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}
jobs=${VPC_JOBS:-$(nproc)}
for preset in default asan x86-32 fuzz; do
  echo "== preset $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
