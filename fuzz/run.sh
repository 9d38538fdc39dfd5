#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz (clang, libFuzzer, AddressSanitizer and
# UBSan) and runs each for SECONDS seconds on a copy of its seed corpus in
# fuzz/corpus/. Fails when any target crashes; the input that crashed it is
# left in build-fuzz/crashes/.
#   fuzz/run.sh [SECONDS] [TARGET...]     (default 60 seconds, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true

build=build-fuzz
jobs="$(nproc)"
[ "$jobs" -gt 2 ] && jobs=2
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPALVANE_BUILD_FUZZ=ON -DPALVANE_BUILD_UI=OFF -DPALVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j"$jobs" >/dev/null

targets=("$@")
[ ${#targets[@]} -gt 0 ] ||
  targets=(profile regfile chatlog entries cmdline namemarker winereg steamfiles nametext sightings handover)

# Longer inputs where a line or a file can cross the scanner's 4096-byte blocks.
max_len() {
  case "$1" in
    chatlog | sightings) echo 20000 ;;
    *) echo 4096 ;;
  esac
}

mkdir -p "$build/crashes"
failed=0
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  rm -rf "$work"
  mkdir -p "$work"
  cp fuzz/corpus/"$t"/* "$work"/
  log="$build/fuzz_$t.log"
  set +e
  "$build/fuzz/fuzz_$t" "$work" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
    -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$t-" >"$log" 2>&1
  rc=$?
  set -e
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  cov="$(grep -ao 'cov: [0-9]*' "$log" | tail -1 || true)"
  if [ "$rc" -ne 0 ]; then
    echo "fuzz_$t: CRASH (exit $rc) after ${runs:-?} runs; see $log"
    grep -aE '^(==[0-9]+==ERROR|SUMMARY|.*invariant broken|.*runtime error)' "$log" | head -5 || true
    failed=1
  else
    echo "fuzz_$t: ${runs:-?} runs in ${seconds} s, ${cov:-cov: ?}, no crash"
  fi
done
exit "$failed"
