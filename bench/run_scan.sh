#!/usr/bin/env bash
# Compares the chat-log scan with `wc -l` on the same generated log, in the
# same run, taken by turns, best of three of each: with the file in the page
# cache on both cores, then on one core only (`taskset -c 0`), then from the
# disk (page cache emptied before every run; root only) against `cat`.
#
#   bench/run_scan.sh BUILD_DIR [SIZE_MIB] [WHO_PERCENT]
# Default 1024 MiB in /tmp with the generator's usual mix of lines (about a
# quarter who-listing lines); WHO_PERCENT asks for another share.
# BUILD_DIR must be configured with -DPALVANE_BUILD_BENCH=ON (Release).
set -euo pipefail

build="${1:?usage: run_scan.sh BUILD_DIR [SIZE_MIB] [WHO_PERCENT]}"
size="${2:-1024}"
who="${3:-}"
source "$(dirname "$0")/common.sh"
need_tools make_chatlog scan_bench
ensure_log

scan_bench="$build/bench/scan_bench"
wc_time() { seconds wc -l "$log"; }
scan_time() { seconds "$scan_bench" "$log"; }
wc_one_core() { seconds taskset -c 0 wc -l "$log"; }
scan_one_core() { seconds taskset -c 0 "$scan_bench" "$log"; }
cat_time() { seconds cat "$log"; }

echo "log: $log, $(stat -c %s "$log") bytes, $(wc -l < "$log") lines"
echo "scan: $("$scan_bench" "$log")"
echo "load: $(uptime | sed 's/.*load average/load average/')"
ratio_line scan "wc -l" "$(by_turns scan_time wc_time)"
ratio_line "scan on one core" "wc -l on it" "$(by_turns scan_one_core wc_one_core)"
if drop_caches; then
  ratio_line "scan from disk" "cat from disk" "$(cold=1 by_turns scan_time cat_time)"
  cat "$log" > /dev/null
else
  echo "from disk: skipped (the page cache can be emptied by root only)"
fi
