#!/usr/bin/env bash
# The folder picker of the Windows program, as Wine shows it: with no game
# folder anywhere, the program asks for one in a picker titled with its
# prompt (not Wine's own "Select Folder"), and the folder typed into it is
# taken and remembered. An X server, Wine's X window driver and xdotool, in a
# new prefix of its own.
#   picker_test.sh BUILD_DIR DEMO_GAME_FOLDER
set -euo pipefail
build="$(cd "$1" && pwd)"
demo="$(cd "$2" && pwd)"

work="$build/picker-test"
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

prompt='^Please Select the Folder where EverQuest is Installed:$'
cp -r "$demo" "$work/game"
# A game folder at a path without blanks, typed as a user would.
game="$(winepath -w "$work/game")"
wine "$build/Palvane.exe" >/dev/null 2>&1 &
program=$!
if ! wait_for "$prompt"; then
  [ -n "$(shown '^Select Folder$')" ] && fail "the folder picker shows Wine's title, not the prompt"
  fail "no folder picker showed"
fi
xdotool windowfocus --sync "$(shown "$prompt")"
sleep 0.5
xdotool type --delay 30 "$game"
sleep 0.3
xdotool key Return
wait_for "$prompt" gone || fail "the picker stayed open after a folder was typed"
wait_for '^Palvane [0-9]' || fail "the main window did not show"
# The chosen folder is remembered (the program's 32-bit view of the registry).
for _ in $(seq 50); do
  wine reg query 'HKLM\Software\Kessadyne\Tarnwell' /v EverQuestPath /reg:32 2>/dev/null |
    tr -d '\r' | grep -qiF "$game" && break
  sleep 0.2
done
wine reg query 'HKLM\Software\Kessadyne\Tarnwell' /v EverQuestPath /reg:32 2>/dev/null |
  tr -d '\r' | grep -qiF "$game" || fail "the folder chosen ($game) was not remembered"
echo "the picker showed its prompt and gave the folder typed"
