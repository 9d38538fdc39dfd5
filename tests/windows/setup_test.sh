#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own:
#   setup_test.sh BUILD_DIR DEMO_GAME_FOLDER
# packs the build (tools/windows-package.sh), installs silently, checks the
# files, the Start-menu shortcut and the entry among installed programs,
# starts the installed program once on a copy of the demo game and closes
# it as Windows would, then uninstalls and checks what is left: nothing of
# the program's files, the game's files and the program's settings as they
# were.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
demo="$(cd "$2" && pwd)"

work="$build/setup-test"
rm -rf "$work"
mkdir -p "$work"
"$root/tools/windows-package.sh" "$build" "$work/dist"
setup="$(ls "$work"/dist/Palvane-*-setup.exe)"

export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# Its window driver draws nowhere: the program makes real windows.
/bin/sh "$root/cmake/wine-prefix.sh"

fail() { echo "FAIL: $*" >&2; wineserver -k || true; exit 1; }
reg_has() { wine reg query "$1" /v "$2" >/dev/null 2>&1; }
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Palvane'

wine "$setup" /S
wineserver -w
appdir="$(find "$WINEPREFIX/drive_c/users" -maxdepth 6 -type d -path '*/Programs/Palvane' | head -n1)"
[ -n "$appdir" ] || fail "nothing installed under the user's Programs folder"
for f in Palvane.exe Tarnwell.ini README.txt LICENSE.txt Uninstall.exe \
         licenses/Qt-NOTICE.txt licenses/LGPL-3.0-only.txt licenses/GPL-3.0-only.txt \
         licenses/THIRD-PARTY-NOTICES.txt licenses/MINGW-W64-NOTICE.txt \
         licenses/SQLITE-NOTICE.txt; do
  [ -f "$appdir/$f" ] || fail "$f not installed"
done
cmp -s "$appdir/Tarnwell.ini" "$root/data/Tarnwell.ini" || fail "Tarnwell.ini differs"
shortcut="$(find "$WINEPREFIX/drive_c/users" -name Palvane.lnk -path '*Start Menu*' | head -n1)"
[ -n "$shortcut" ] || fail "no Start-menu shortcut"
reg_has "$uninstall_key" UninstallString || fail "no entry among the installed programs"
reg_has "$uninstall_key" QuietUninstallString || fail "no quiet uninstall entry"

# Once on a copy of the demo game, closed as Windows closes a program.
cp -r "$demo" "$work/game"
game_win="$(winepath -w "$work/game")"
wine "$appdir/Palvane.exe" -p "$game_win" &
program=$!
product='HKLM\Software\Wow6432Node\Kessadyne\Tarnwell\PLVN'
for _ in $(seq 60); do
  reg_has "$product" Version && break
  kill -0 "$program" 2>/dev/null || fail "the program ended at its start"
  sleep 1
done
reg_has "$product" Version || fail "the program stored no product values"
# Its window is up once it has remembered the character shown.
sleep 3
wine taskkill /im Palvane.exe >/dev/null 2>&1 || true
for _ in $(seq 30); do
  kill -0 "$program" 2>/dev/null || break
  sleep 1
done
kill -0 "$program" 2>/dev/null && fail "the program did not close when asked"
reg_has 'HKCU\Software\Kessadyne\Tarnwell\PLVN' Left || fail "no window position stored at closing"

wine "$appdir/Uninstall.exe" /S
wineserver -w
[ ! -e "$appdir" ] || fail "left behind: $(cd "$appdir" && find . -mindepth 1 | head)"
[ ! -e "$shortcut" ] || fail "the Start-menu shortcut is still there"
reg_has "$uninstall_key" UninstallString && fail "still among the installed programs"
reg_has "$product" Version || fail "the uninstaller removed the program's settings"
diff -r "$demo" "$work/game" >/dev/null || fail "the game folder changed"
wineserver -k || true
echo "setup, start, close and uninstall under Wine: ok"
