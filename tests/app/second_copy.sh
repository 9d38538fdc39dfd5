#!/usr/bin/env bash
# A second copy of the program hands over to a first one that runs and ends
# at once, with status 0, no window and nothing said, also when one was
# started with a runtime folder and the other without. (Should the first one
# not answer, the second would say so in a box and end otherwise.)
# Usage: second_copy.sh PALVANE DEMO_GAME
set -u
program="$1"
work="$(mktemp -d)"
trap 'kill "$first" 2>/dev/null; wait "$first" 2>/dev/null; rm -rf "$work"' EXIT
cp -r "$2" "$work/game"
export PALVANE_REGISTRY_DIR="$work/registry" PALVANE_LOCK_DIR="$work/lock" QT_QPA_PLATFORM=offscreen
mkdir -p "$PALVANE_LOCK_DIR"

# Starts a first copy in the background (with the environment given before
# the program) and waits until it runs.
start_first() {
  rm -rf "$PALVANE_REGISTRY_DIR"
  env "$@" "$program" -p "$work/game" > "$work/first.log" 2>&1 &
  first=$!
  # The first copy holds the lock from its first steps; give it a moment.
  for _ in $(seq 50); do
    [ -s "$PALVANE_REGISTRY_DIR/user.reg" ] && break
    sleep 0.1
  done
  kill -0 "$first" || { echo "first copy did not keep running"; exit 1; }
}

# Runs a second copy (with the environment given) and checks that it handed
# over and ended at once, silently.
second_ends() {
  local start status took
  start=$(date +%s%N)
  env "$@" timeout 10 "$program" -p "$work/game" > "$work/second.log" 2>&1
  status=$?
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$status" -eq 0 ] || { echo "second copy ended with status $status"; exit 1; }
  [ ! -s "$work/second.log" ] || { echo "second copy printed:"; cat "$work/second.log"; exit 1; }
  echo "second copy handed over and ended with status 0 after ${took} ms"
}

start_first
second_ends
# Once the first copy has gone, a new one runs again.
kill "$first"; wait "$first" 2>/dev/null
timeout 3 "$program" -p "$work/game" > /dev/null 2>&1
[ $? -eq 124 ] || { echo "a copy after the first one did not keep running"; exit 1; }
echo "a later copy runs"

# Without a test folder: a copy from a desktop session (with a runtime
# folder) and one from ssh or sudo -u (without) find each other.
unset PALVANE_LOCK_DIR
export HOME="$work/home"
mkdir -p "$HOME" "$work/run"
chmod 700 "$work/run"
start_first XDG_RUNTIME_DIR="$work/run"
second_ends -u XDG_RUNTIME_DIR
kill "$first"; wait "$first" 2>/dev/null
start_first -u XDG_RUNTIME_DIR
second_ends XDG_RUNTIME_DIR="$work/run"
