#!/usr/bin/env bash
# Compares the chat-log scan with `wc -l` on the same generated log, in the
# same run, with the file in the page cache: best of three runs of each.
#
#   bench/run_scan.sh BUILD_DIR [SIZE_MIB]    (default 1024 MiB, in /tmp)
# BUILD_DIR must be configured with -DPALVANE_BUILD_BENCH=ON (Release).
set -euo pipefail

build="${1:?usage: run_scan.sh BUILD_DIR [SIZE_MIB]}"
size="${2:-1024}"
source "$(dirname "$0")/common.sh"
need_tools make_chatlog scan_bench
ensure_log

lines=$(wc -l < "$log")
wc_time=$(best wc -l "$log")
scan_time=$(best "$build/bench/scan_bench" "$log")
echo "log: $log, $(stat -c %s "$log") bytes, $lines lines"
echo "wc -l: ${wc_time} s"
echo "scan:  ${scan_time} s ($("$build/bench/scan_bench" "$log"))"
awk -v s="$scan_time" -v w="$wc_time" \
  'BEGIN { printf "ratio scan / wc -l: %.2f\n", s / w }'
