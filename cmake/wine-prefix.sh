#!/bin/sh
# Makes the Wine prefix $WINEPREFIX for the Windows tests when it is missing,
# under a lock: programs started side by side (ctest -j) must not each begin
# to set up the same prefix. Its window driver draws nowhere ("null"), so
# programs with windows run without an X server, as the tests need. Debian's
# Wine leaves its own fonts (Tahoma, the one Windows dialogs use) out of new
# prefixes: they are copied in, so programs look as they do on Windows.
: "${WINEDEBUG:=-all}"
export WINEPREFIX WINEDEBUG
[ -f "$WINEPREFIX/system.reg" ] && exit 0
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    for fonts in /usr/share/wine/fonts /usr/lib/wine/fonts; do
      [ -d "$fonts" ] && cp -n "$fonts"/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null
    done
    wineserver -w
  fi
) 9>"$WINEPREFIX.lock"
