#!/bin/sh
# Makes the Wine prefix $WINEPREFIX for the Windows tests when it is missing,
# under a lock: programs started side by side (ctest -j) must not each begin
# to set up the same prefix. Its window driver draws nowhere ("null"), so
# programs with windows run without an X server, as the tests need. Nothing
# else is put in: like a player's new prefix, it lacks Windows' fonts (and
# Debian's Wine leaves its own Tahoma out), so the tests see the windows with
# the fonts such a player's program falls back to.
: "${WINEDEBUG:=-all}"
export WINEPREFIX WINEDEBUG
[ -f "$WINEPREFIX/system.reg" ] && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
  fi
) 9>"$WINEPREFIX.lock"
