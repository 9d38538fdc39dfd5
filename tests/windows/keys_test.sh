#!/usr/bin/env bash
# Keys in the Windows program as a user types them (80 ms apart): Enter
# presses the focused button, and the key that closes a dialog takes it off
# the screen at once. An X server, Wine's X window driver and xdotool, in a
# new prefix of its own; first on the bare X server, then under a window
# manager, as on a player's desktop.
#   keys_test.sh BUILD_DIR DEMO_GAME_FOLDER PLAIN_DIALOG_EXE
#
# On a bare X server, Wine 8 keeps a window that it hides on the screen for
# up to 2 s: it waits for a window manager to have taken the window in (its
# WM_STATE) before unmapping it, and with none it waits for its time-out. A
# plain Win32 dialog, with no Qt and none of this program, shows Wine's share;
# the program must add nothing to it. Under a window manager each dialog must
# be gone within 100 ms; this test allows LIMIT_MS for a loaded machine.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
demo="$(cd "$2" && pwd)"
plain="$3"
LIMIT_MS=500
# The pause between two keys of a person typing.
pace() { sleep 0.08; }

work="$build/keys-test"
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v openbox >/dev/null || fail "no openbox (a window manager) on this machine"
# One process that presses a key and times the window's going: a look by
# starting xwininfo costs tens of milliseconds on a loaded machine.
cc -O2 -o "$work/keygone" "$here/keygone.c" -lXtst -lX11 ||
  fail "cannot build keygone (needs cc, libx11-dev and libxtst-dev)"

# An X server of its own, on the first free display.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
program=""
plainpid=""
wm=""
cleanup() {
  for pid in $program $plainpid; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  for pid in $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

wineboot -i >/dev/null 2>&1
wineserver -w

# The shown window of that title, if any.
shown() { { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; } | head -n1; }
# Waits up to 30 s until that window is shown, or with "gone" until it is not.
wait_for() {
  for _ in $(seq 150); do
    if [ "${2:-}" = gone ]; then [ -z "$(shown "$1")" ]; else [ -n "$(shown "$1")" ]; fi &&
      return 0
    sleep 0.2
  done
  return 1
}
# Presses KEY on the shown window TITLE (the WHAT of a failure); sets ms to
# how many milliseconds the window stayed on the screen after it.
close_with() {
  local window what="${3:-window '$1'}"
  window="$(shown "$1")"
  [ -n "$window" ] || fail "no $what to close with $2"
  ms="$("$work/keygone" "$window" "$2" 30000)" || fail "$2 left the $what open"
}
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

cp -r "$demo" "$work/game"
wine "$build/Palvane.exe" -p "$(winepath -w "$work/game")" >/dev/null 2>&1 &
program=$!
main='^Palvane [0-9]'
wait_for "$main" || fail "the main window never showed"

# ---- the bare X server: no window manager
xdotool windowfocus --sync "$(shown "$main")"

# The name dialog: Tab from the empty name to Cancel, then Enter.
xdotool key alt+a
wait_for '^Add Friend$' || fail "Alt+A showed no name dialog"
xdotool windowfocus --sync "$(shown '^Add Friend$')"
sleep 0.3
xdotool key Tab
pace
close_with '^Add Friend$' Return
bare=$ms
wait_for '^Add Friend$' gone || fail "Enter on the focused Cancel left the name dialog open"

# Again with a name typed, so OK is enabled: Tab to OK, Tab to Cancel, Enter.
xdotool windowfocus --sync "$(shown "$main")"
xdotool key alt+a
wait_for '^Add Friend$' || fail "Alt+A showed no name dialog the second time"
xdotool windowfocus --sync "$(shown '^Add Friend$')"
sleep 0.3
xdotool type --delay 80 Zorvan
xdotool key Tab
pace
xdotool key Tab
pace
close_with '^Add Friend$' Return
bare2=$ms
wait_for '^Add Friend$' gone || fail "Enter on the focused Cancel, after a name, left the dialog open"
echo "Enter pressed the focused button"

# Wine's share: the same keys on a plain Win32 dialog.
wine "$plain" >/dev/null 2>&1 &
plainpid=$!
wait_for '^Plain Main$' || fail "the plain Win32 program never showed"
xdotool windowfocus --sync "$(shown '^Plain Main$')"
xdotool key alt+a
wait_for '^Plain Dialog$' || fail "Alt+A showed no plain Win32 dialog"
xdotool windowfocus --sync "$(shown '^Plain Dialog$')"
sleep 0.3
xdotool key Tab
pace
xdotool key Tab
pace
close_with '^Plain Dialog$' Return
plain_ms=$ms
xdotool windowfocus --sync "$(shown '^Plain Main$')"
xdotool key alt+F4
wait_for '^Plain Main$' gone || true
bare_median="$(median "$bare" "$bare2")"
echo "No window manager: the name dialog went ${bare} and ${bare2} ms after Enter;" \
  "a plain Win32 dialog under the same Wine ${plain_ms} ms (Wine's wait for a window manager)"
[ $((bare_median - plain_ms)) -lt "$LIMIT_MS" ] ||
  fail "with no window manager the name dialog went ${bare_median} ms after Enter," \
    "a plain Win32 dialog ${plain_ms} ms: the program adds a wait of its own"

# ---- under a window manager
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
# Under a window manager a window has the keys once it is the active one.
activate() {
  local window
  for _ in $(seq 100); do
    window="$(shown "$1")"
    if [ -n "$window" ]; then
      [ "$(xdotool getactivewindow 2>/dev/null || true)" = "$window" ] && return 0
      xdotool windowactivate "$window" 2>/dev/null || true
    fi
    sleep 0.1
  done
  fail "the window '$1' never became the active one"
}
# Waits until the dialog TITLE is shown and active, then a moment as a person.
dialog_up() {
  wait_for "$1" || fail "$2 showed no window '$1'"
  activate "$1"
  sleep 0.3
}

figures=()
all=()
# closes WHAT TITLE KEY: presses the key on the dialog, records how long it
# stayed on the screen and holds that to the limit.
closes() {
  close_with "$2" "$3" "$1"
  figures+=("$1: $ms ms")
  all+=("$ms")
  [ "$ms" -lt "$LIMIT_MS" ] ||
    fail "the $1 stayed on the screen $ms ms after $3 (goal: 100 ms; this test allows" \
      "$LIMIT_MS ms on a loaded machine)"
}

# The name dialog, by Enter on its focused Cancel, twice (the first Enter's
# release comes when the dialog is gone, as a person's does), then by Escape.
for round in 1 2; do
  activate "$main"
  xdotool key alt+a
  dialog_up '^Add Friend$' "Alt+A"
  xdotool key Tab
  pace
  closes "name dialog (Enter on Cancel, $round)" '^Add Friend$' Return
done
activate "$main"
xdotool key alt+a
dialog_up '^Add Friend$' "Alt+A"
closes "name dialog (Escape)" '^Add Friend$' Escape

# A message box: a name already listed, Enter on its OK; then Escape on the
# name dialog it leaves open.
activate "$main"
xdotool key alt+a
dialog_up '^Add Friend$' "Alt+A"
xdotool type --delay 80 Keltharn
pace
xdotool key Return
dialog_up '^Error$' "A listed name"
closes "message box (Enter on OK)" '^Error$' Return
dialog_up '^Add Friend$' "Closing the message box"
closes "name dialog (Escape after a message)" '^Add Friend$' Escape

# The build options dialog, by Escape.
activate "$main"
xdotool key alt+b
dialog_up '^Build Import List$' "Alt+B"
closes "build options dialog (Escape)" '^Build Import List$' Escape

# The restore dialog, by Escape.
activate "$main"
xdotool key ctrl+r
dialog_up '^Restore Earlier Lists$' "Ctrl+R"
closes "restore dialog (Escape)" '^Restore Earlier Lists$' Escape

# The player info dialog (a double click on a friend), by Enter on its OK.
activate "$main"
xdotool mousemove --window "$(shown "$main")" 100 52 click --repeat 2 --delay 80 1
dialog_up '^Player Info' "A double click on a friend"
closes "player info dialog (Enter)" '^Player Info' Return

echo "Under a window manager, each dialog's time on the screen after its closing key:"
printf '  %s\n' "${figures[@]}"
echo "Median $(median "${all[@]}") ms, at most $(printf '%s\n' "${all[@]}" | sort -n | tail -n1) ms" \
  "(goal 100 ms, limit here $LIMIT_MS ms)"
