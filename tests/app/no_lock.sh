#!/usr/bin/env bash
# When no single-instance lock can be made, the program still starts and says
# why on standard error.  Usage: no_lock.sh PALVANE DEMO_GAME
set -u
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$2" "$work/game"
export PALVANE_REGISTRY_DIR="$work/registry" PALVANE_LOCK_DIR="$work/missing" QT_QPA_PLATFORM=offscreen
timeout 3 "$program" -p "$work/game" > /dev/null 2> "$work/err.log"
status=$?
[ "$status" -eq 124 ] || { echo "the program ended with status $status"; cat "$work/err.log"; exit 1; }
expected="palvane: cannot make the single-instance lock ($work/missing: No such file or directory)"
grep -qF "$expected" "$work/err.log" || { echo "standard error lacks: $expected"; cat "$work/err.log"; exit 1; }
echo "started without a lock and said: $(head -1 "$work/err.log")"
