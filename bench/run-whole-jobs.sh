#!/usr/bin/env bash
# Builds the default preset and prints the whole-job table: every composer
# on the 18-megapixel photo and a text-like page, wall time of the whole
# process against Ghostscript's device that does the same work, beside the
# plain decode of the file. Installs Ghostscript (a benchmark-only peer)
# when it is missing. Arguments go to bench_whole_job (for example
# --paper A3, --runs 5, --case NAME, --image photo.jpg, --hash).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/setup-deps.sh
if ! command -v gs >/dev/null 2>&1; then
  echo "run-whole-jobs: installing ghostscript"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends ghostscript >/dev/null
fi
export JAVA_HOME=${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}
cmake --preset default >/dev/null
cmake --build --preset default --target bench_whole_job bench_image_reader >/dev/null
uptime
exec build/default/bench/bench_whole_job "$@"
