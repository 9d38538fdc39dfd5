#!/usr/bin/env bash
# The hand-over between copies of the Windows program, under Wine with its X
# window driver on an X server of its own, in a new prefix: a second copy
# brings the running copy's window back over another program's window and
# ends with status 0; a running copy that does not answer (stopped) gets the
# second copy's box, and the second copy ends with status 1 once it is closed.
#   hand_over_test.sh BUILD_DIR DEMO_GAME_FOLDER
set -uo pipefail
build="$(cd "$1" && pwd)"
demo="$(cd "$2" && pwd)"

work="$build/hand-over-test"
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null; done
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

wineboot -i >/dev/null 2>&1
wineserver -w

# The shown window of that title, if any, in hexadecimal as xwininfo writes it.
shown() {
  local id
  id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
  [ -n "$id" ] && printf '0x%x\n' "$id"
}
# Waits up to 30 s until that window is shown.
wait_for() {
  for _ in $(seq 150); do [ -n "$(shown "$1")" ] && return 0; sleep 0.2; done
  return 1
}
# Whether window $1 lies above window $2 (xwininfo lists the top first).
above() {
  xwininfo -root -children | awk -v a="$1" -v b="$2" '
    $1 == a { print "yes"; exit } $1 == b { print "no"; exit }' | grep -q yes
}

cp -r "$demo" "$work/game"
wine "$build/Palvane.exe" -p "$(winepath -w "$work/game")" > "$work/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for '^Palvane [0-9]' || fail "the main window never showed"
main=$(shown '^Palvane [0-9]')

# Another program's window over it.
wine notepad > /dev/null 2>&1 &
wait_for 'Notepad' || fail "Notepad showed no window"
other=$(shown 'Notepad')
# Still above a moment later: nothing else moves the main window.
sleep 0.5
above "$other" "$main" || fail "Notepad's window is not above the main window"

start=$(date +%s%N)
timeout 60 wine "$build/Palvane.exe" -p "C:\\elsewhere" > "$work/second.log" 2>&1
status=$?
took=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" -eq 0 ] || { cat "$work/second.log"; fail "the second copy ended with status $status"; }
for _ in $(seq 50); do above "$main" "$other" && break; sleep 0.2; done
above "$main" "$other" || fail "the main window did not come back over Notepad's"
echo "the second copy handed over and ended in ${took} ms (Wine's start included)"

# The running copy stopped: its whole Wine process, which holds the lock.
kill -STOP "$first"
start=$(date +%s%N)
wine "$build/Palvane.exe" > "$work/second.log" 2>&1 &
second=$!
wait_for '^Palvane$' || fail "a copy whose running copy does not answer showed no box"
took=$(( ($(date +%s%N) - start) / 1000000 ))
xdotool windowfocus --sync "$(shown '^Palvane$')" key Return
wait "$second"
status=$?
[ "$status" -eq 1 ] || fail "after the box, the second copy ended with status $status"
grep -qF "palvane: the running copy does not answer (" "$work/second.log" ||
  { cat "$work/second.log"; fail "standard error does not say so"; }
echo "with the running copy stopped, the box showed after ${took} ms (Wine's start included)"
kill -CONT "$first"
