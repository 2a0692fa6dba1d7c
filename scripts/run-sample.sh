#!/usr/bin/env bash
# Installs what is missing, builds the library and the app's Java classes
# (default preset), and runs the sample app, which prints the documents
# under samples/ into printer-data files under out/ (or the folder given).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
out=${1:-out}
bash scripts/setup-deps.sh
export JAVA_HOME=${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}
cmake --preset default >/dev/null
cmake --build --preset default --target VelmoraPDLComposer_MD2 lumeryx_app
"$JAVA_HOME/bin/java" -Dfile.encoding=UTF-8 -Djava.library.path=build/default/composer \
  -cp build/default/java/lumeryx-app.jar com.vlm.print.lumeryx.sample.SampleApp samples "$out"
