#!/usr/bin/env bash
# Enter presses the focused button in the Windows program, with keys typed as
# a user types them: an X server, Wine's X window driver and xdotool, in a new
# prefix of its own.
#   keys_test.sh BUILD_DIR DEMO_GAME_FOLDER
set -euo pipefail
build="$(cd "$1" && pwd)"
demo="$(cd "$2" && pwd)"

work="$build/keys-test"
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all

# An X server of its own, on the first free display.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

wineboot -i >/dev/null 2>&1
wineserver -w

# The shown window of that title, if any.
shown() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
# Waits up to 30 s until that window is shown, or with "gone" until it is not.
wait_for() {
  for _ in $(seq 150); do
    if [ "${2:-}" = gone ]; then [ -z "$(shown "$1")" ]; else [ -n "$(shown "$1")" ]; fi &&
      return 0
    sleep 0.2
  done
  return 1
}

cp -r "$demo" "$work/game"
wine "$build/Palvane.exe" -p "$(winepath -w "$work/game")" >/dev/null 2>&1 &
program=$!
wait_for '^Palvane [0-9]' || fail "the main window never showed"
xdotool windowfocus --sync "$(shown '^Palvane [0-9]')"

# The name dialog: Tab from the empty name to Cancel, then Enter.
xdotool key alt+a
wait_for '^Add Friend$' || fail "Alt+A showed no name dialog"
xdotool windowfocus --sync "$(shown '^Add Friend$')"
sleep 0.3
xdotool key Tab
sleep 0.3
xdotool key Return
wait_for '^Add Friend$' gone || fail "Enter on the focused Cancel left the name dialog open"

# Again with a name typed, so OK is enabled: Tab to OK, Tab to Cancel, Enter.
xdotool windowfocus --sync "$(shown '^Palvane [0-9]')"
xdotool key alt+a
wait_for '^Add Friend$' || fail "Alt+A showed no name dialog the second time"
xdotool windowfocus --sync "$(shown '^Add Friend$')"
sleep 0.3
xdotool type --delay 60 Zorvan
xdotool key Tab
sleep 0.2
xdotool key Tab
sleep 0.3
xdotool key Return
wait_for '^Add Friend$' gone || fail "Enter on the focused Cancel, after a name, left the dialog open"
echo "Enter pressed the focused button"
