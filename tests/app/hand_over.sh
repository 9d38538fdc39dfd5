#!/usr/bin/env bash
# The hand-over on a real window system (an X server of its own, without a
# window manager): a second copy raises the running copy's main window above
# another program's window and ends with status 0. A running copy that does
# not answer (stopped, or an earlier version holding the lock without a
# hand-over) gets the second copy's box after about a second; the second copy
# ends with status 1 once the player closes it.
#   Usage: hand_over.sh PALVANE DEMO_GAME
set -u
program="$1"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null; kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM
cp -r "$2" "$work/game"
mkdir -p "$work/lock" "$work/elsewhere"
export PALVANE_REGISTRY_DIR="$work/registry" PALVANE_DATA_DIR="$work/data" PALVANE_LOCK_DIR="$work/lock"

# The shown window of process $1 whose title matches $2, waited for up to
# 30 s; its id in hexadecimal, as xwininfo writes it.
window_of() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --all --pid "$1" --onlyvisible --name "$2" 2>/dev/null | head -n1)
    [ -n "$id" ] && { printf '0x%x\n' "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# The topmost main window of a copy (xwininfo lists the top first).
topmost() { xwininfo -root -children | awk '/"Palvane [0-9]/ { print $1; exit }'; }
# Waits until the copy using registry folder $1 has done its start-up work,
# which ends by writing its settings.
started() {
  for _ in $(seq 300); do [ -s "$1/user.reg" ] && return 0; sleep 0.1; done
  return 1
}

"$program" -p "$work/game" > "$work/first.log" 2>&1 &
first=$!
pids+=("$first")
first_window=$(window_of "$first" '^Palvane [0-9]') || fail "the first copy showed no window"
started "$PALVANE_REGISTRY_DIR" || fail "the first copy did not finish starting"

# Another program's window on top: a copy that does not meet the first one.
PALVANE_LOCK_DIR="$work/elsewhere" PALVANE_REGISTRY_DIR="$work/registry-elsewhere" \
  "$program" -p "$work/game" > /dev/null 2>&1 &
pids+=($!)
other_window=$(window_of "$!" '^Palvane [0-9]') || fail "the other program showed no window"
started "$work/registry-elsewhere" || fail "the other program did not finish starting"
# Raised on top, and still there a moment later: nothing else moves the
# first copy's window.
xdotool windowraise "$other_window"
sleep 0.5
[ "$(topmost)" = "$other_window" ] ||
  { xwininfo -root -children; fail "the other program's window ($other_window) does not stay on top"; }

# The launcher's startup id reaches the window manager: an activation and
# the end of the launch's feedback, both for the first copy's window.
xev -root -event property -event substructure > "$work/root.log" 2>&1 &
pids+=($!)
sleep 0.3
start=$(date +%s%N)
DESKTOP_STARTUP_ID="test-launcher-1_TIME4242" \
  timeout 10 "$program" -p "$work/elsewhere" > "$work/second.log" 2>&1
status=$?
took=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" -eq 0 ] || { cat "$work/second.log"; fail "the second copy ended with status $status"; }
[ ! -s "$work/second.log" ] || { cat "$work/second.log"; fail "the second copy printed"; }
for _ in $(seq 50); do [ "$(topmost)" = "$first_window" ] && break; sleep 0.1; done
[ "$(topmost)" = "$first_window" ] ||
  { xwininfo -root -children; cat "$work/first.log"; fail "the first copy's window ($first_window) was not raised"; }
echo "the second copy handed over in ${took} ms and the first copy's window came on top"
for message in _NET_ACTIVE_WINDOW _NET_STARTUP_INFO_BEGIN; do
  grep -A1 "window $first_window," "$work/root.log" | grep -q "($message)" ||
    { cat "$work/root.log"; fail "no $message for the first copy's window"; }
done
echo "the window manager was asked to activate it, and the launch's feedback to end"

# Runs a second copy while the running one cannot answer: its box must show,
# and closing it ends the copy with status 1 and a word on standard error.
no_answer() {
  local second box status
  start=$(date +%s%N)
  "$program" > "$work/second.log" 2>&1 4>&- &
  second=$!
  pids+=("$second")
  box=$(window_of "$second" '^Palvane$') || fail "$1: no box"
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  xdotool windowfocus --sync "$box" key Return
  for _ in $(seq 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
  wait "$second"
  status=$?
  [ "$status" -eq 1 ] || fail "$1: the second copy ended with status $status"
  grep -qF "palvane: the running copy does not answer ($work/lock/KS_PLVN.sock: " "$work/second.log" ||
    { cat "$work/second.log"; fail "$1: standard error does not say so"; }
  echo "$1: the box showed after ${took} ms; the second copy ended with status 1"
}

kill -STOP "$first"
no_answer "a stopped copy"
kill -CONT "$first"
kill "$first"
wait "$first" 2>/dev/null

# An earlier version holds the lock and has no hand-over: here this script
# holds it, on a descriptor the copies it starts do not get.
exec 4>>"$work/lock/KS_PLVN"
flock -n 4 || fail "the lock is still held"
no_answer "a copy without a hand-over"
