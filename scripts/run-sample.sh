#!/usr/bin/env bash
# Installs what is missing, builds the library, the app's Java classes and
# the page-picture program (default preset), and runs the sample app: it
# prints the documents under
# samples/, or the files given, into printer-data files under out/ (or the
# folder given with --out), and ends with a summary of each job. The
# installation and build output goes to a log file, named below.
#
#   bash scripts/run-sample.sh [--out DIR] [FILE ...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
log="$root/build/run-sample.log"
mkdir -p "$root/build"
export JAVA_HOME=${JAVA_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}

echo "run-sample: installing what is missing and building the library (output in $log)"
if ! (cd "$root" && bash scripts/setup-deps.sh && cmake --preset default &&
      cmake --build --preset default --target VelmoraPDLComposer_MD2 lumeryx_app page_pictures) >"$log" 2>&1; then
  echo "run-sample: the build failed; the end of $log:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi

# Run from the caller's folder, so that the files given are found where
# the caller named them; --out given by the caller comes later and wins.
# The FAX composer's band counter lines ("nTotalCnt = N") on standard
# output are a diagnostic, left out here; the library's own log lines
# ("E/PDLComposer_native: ...", the Android log on a phone) go to a log
# file of their own, and the sample app's messages stay on the terminal.
native_log="$root/build/run-sample-native.log"
: >"$native_log"
set +e
"$JAVA_HOME/bin/java" -Dfile.encoding=UTF-8 -Djava.library.path="$root/build/default/composer" \
  -cp "$root/build/default/java/lumeryx-app.jar" com.vlm.print.lumeryx.sample.SampleApp \
  --samples "$root/samples" --out "$root/out" "$@" \
  2> >(while IFS= read -r line; do
         case "$line" in
           [VDIWEF]/*:\ *) printf '%s\n' "$line" >>"$native_log" ;;
           *) printf '%s\n' "$line" >&2 ;;
         esac
       done) |
  grep -v --line-buffered '^nTotalCnt = '
status=${PIPESTATUS[0]}
wait
if [ -s "$native_log" ]; then
  echo "run-sample: the library's log lines are in $native_log"
fi
exit "$status"
