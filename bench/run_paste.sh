#!/usr/bin/env bash
# Pastes 200,000 names onto the import list through the window (offscreen),
# against `sort -f -u` on the same names in the same run (the standard tool
# that does what the list does with them: sort ignoring case, drop repeats);
# best of three of each.
#
#   bench/run_paste.sh BUILD_DIR [COUNT]    (default 200000)
# BUILD_DIR must be configured with -DPALVANE_BUILD_BENCH=ON (Release).
set -euo pipefail

build="${1:?usage: run_paste.sh BUILD_DIR [COUNT]}"
count="${2:-200000}"
size=0
source "$(dirname "$0")/common.sh"
need_tools paste_bench

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
names="$work/names.txt"
"$build/bench/paste_bench" --write "$names" "$count"
export QT_QPA_PLATFORM=offscreen

sort_time=$(best env LC_ALL=C sort -f -u "$names")
best_paste="" best_out=""
for _ in 1 2 3; do
  out=$("$build/bench/paste_bench" "$names" 2>/dev/null)
  t=$(sed -n 's/^paste: \([0-9.]*\) s,.*/\1/p' <<< "$out")
  if [[ -z "$best_paste" ]] || awk -v t="$t" -v b="$best_paste" 'BEGIN { exit !(t < b) }'; then
    best_paste=$t; best_out=$out
  fi
done
echo "names: $(wc -l < "$names"), $(stat -c %s "$names") bytes"
echo "sort -f -u: ${sort_time} s"
echo "$best_out"
awk -v p="$best_paste" -v s="$sort_time" 'BEGIN { printf "ratio paste / sort -f -u: %.2f\n", p / s }'
