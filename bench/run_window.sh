#!/usr/bin/env bash
# The whole build through the window ("Other Players" with logs, key press to
# end) on a large generated chat log, against `wc -l` on the same file in the
# same run, taken by turns, best of three of each, file in the page cache;
# then from the disk against `cat` (page cache emptied before every run; root
# only); then the same build with 200,000 names already in the import list,
# and a build stopped half-way through.
#
#   bench/run_window.sh BUILD_DIR [SIZE_MIB] [WHO_PERCENT]
# Default 1024 MiB in /tmp with the generator's usual mix of lines.
# BUILD_DIR must be configured with -DPALVANE_BUILD_BENCH=ON (Release).
set -euo pipefail

build="${1:?usage: run_window.sh BUILD_DIR [SIZE_MIB] [WHO_PERCENT]}"
size="${2:-1024}"
who="${3:-}"
source "$(dirname "$0")/common.sh"
need_tools make_chatlog window_build
ensure_log

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
game="$work/game"
mkdir -p "$game"
printf 'x' > "$game/EverQuest.exe"
printf '[Defaults]\r\n' > "$game/eqclient.ini"
printf '[Main]\r\n' > "$game/UI_Bench_zeta.ini"
ln -s "$log" "$game/eqlog_Bench_zeta.txt"
export PALVANE_REGISTRY_DIR="$work/registry" QT_QPA_PLATFORM=offscreen

# One build; its report goes to $work/last, its time to standard output.
build_time() {
  "$build/bench/window_build" "$game" zeta_Bench > "$work/last" 2>/dev/null
  sed -n 's/^build: \([0-9.]*\) s$/\1/p' "$work/last"
}
# The report of the fastest build so far is kept in $work/best.
best_build_time() {
  local t
  t=$(build_time)
  if [[ ! -f "$work/best" ]] || awk -v t="$t" -v b="$(sed -n 's/^build: \([0-9.]*\) s$/\1/p' "$work/best")" 'BEGIN { exit !(t < b) }'; then
    cp "$work/last" "$work/best"
  fi
  echo "$t"
}
wc_time() { seconds wc -l "$log"; }
cat_time() { seconds cat "$log"; }

echo "log: $log, $(stat -c %s "$log") bytes, $(wc -l < "$log") lines"
echo "load: $(uptime | sed 's/.*load average/load average/')"
echo "--- build through the window"
times=$(by_turns best_build_time wc_time)
cat "$work/best"
ratio_line build "wc -l" "$times"
if drop_caches; then
  echo "--- from disk"
  ratio_line "build from disk" "cat from disk" "$(cold=1 by_turns build_time cat_time)"
  cat "$log" > /dev/null
fi
echo "--- with 200,000 names already listed"
"$build/bench/window_build" "$game" zeta_Bench 200000 2>/dev/null
half=$(sed -n 's/^build: \([0-9.]*\) s$/\1/p' "$work/best" | awk '{ printf "%d", $1 * 500 }')
echo "--- stopped half-way, after $half ms"
"$build/bench/window_build" "$game" zeta_Bench 0 "$half" 2>/dev/null
