#!/usr/bin/env bash
# Compares the chat-log scan with `wc -l` on the same generated log, in the
# same run, with the file in the page cache: best of three runs of each.
#
#   bench/run_scan.sh BUILD_DIR [SIZE_MIB]    (default 1024 MiB, in /tmp)
# BUILD_DIR must be configured with -DPALVANE_BUILD_BENCH=ON (Release).
set -euo pipefail

build="${1:?usage: run_scan.sh BUILD_DIR [SIZE_MIB]}"
size="${2:-1024}"
log="${TMPDIR:-/tmp}/palvane-chatlog-${size}MiB.txt"

for tool in make_chatlog scan_bench; do
  [[ -x "$build/bench/$tool" ]] || { echo "missing $build/bench/$tool" >&2; exit 1; }
done

# The generator is deterministic, so a log of the right size can be reused.
if [[ ! -f "$log" || $(stat -c %s "$log") -lt $((size * 1048576)) ]]; then
  echo "generating $log ..."
  "$build/bench/make_chatlog" "$log" "$size"
fi

cat "$log" > /dev/null   # warm the cache

# Wall time of a command in seconds, as a decimal.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null
  end=$(date +%s%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }'
}

best() {
  local b="" t
  for _ in 1 2 3; do
    t=$(seconds "$@")
    if [[ -z "$b" ]] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then
      b=$t
    fi
  done
  echo "$b"
}

lines=$(wc -l < "$log")
wc_time=$(best wc -l "$log")
scan_time=$(best "$build/bench/scan_bench" "$log")
echo "log: $log, $(stat -c %s "$log") bytes, $lines lines"
echo "wc -l: ${wc_time} s"
echo "scan:  ${scan_time} s ($("$build/bench/scan_bench" "$log"))"
awk -v s="$scan_time" -v w="$wc_time" \
  'BEGIN { printf "ratio scan / wc -l: %.2f\n", s / w }'
