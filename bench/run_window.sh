#!/usr/bin/env bash
# The whole build through the window ("Other Players" with logs) on a large
# generated chat log, against `wc -l` on the same file in the same run (file
# in the page cache, best of three); then the same build with 200,000 names
# already in the import list, and a build stopped half-way.
#
#   bench/run_window.sh BUILD_DIR [SIZE_MIB]    (default 1024 MiB, in /tmp)
# BUILD_DIR must be configured with -DPALVANE_BUILD_BENCH=ON (Release).
set -euo pipefail

build="${1:?usage: run_window.sh BUILD_DIR [SIZE_MIB]}"
size="${2:-1024}"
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

best_build() {
  local b="" out t
  for _ in 1 2 3; do
    out=$("$build/bench/window_build" "$game" zeta_Bench "$@")
    t=$(sed -n 's/^build: \([0-9.]*\) s$/\1/p' <<< "$out")
    if [[ -z "$b" ]] || awk -v t="$t" -v b="$b" 'BEGIN { exit !(t < b) }'; then b=$t; best_out=$out; fi
  done
  echo "$best_out"
}

wc_time=$(best wc -l "$log")
echo "log: $(stat -c %s "$log") bytes, $(wc -l < "$log") lines"
echo "wc -l: ${wc_time} s"
echo "--- build through the window"
out=$(best_build)
echo "$out"
awk -v s="$(sed -n 's/^build: \([0-9.]*\) s$/\1/p' <<< "$out")" -v w="$wc_time" \
  'BEGIN { printf "ratio build / wc -l: %.2f\n", s / w }'
echo "--- with 200,000 names already listed"
"$build/bench/window_build" "$game" zeta_Bench 200000
echo "--- stopped after 300 ms"
"$build/bench/window_build" "$game" zeta_Bench 0 300
