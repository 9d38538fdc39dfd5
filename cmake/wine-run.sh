#!/bin/sh
# Runs a program of the Windows cross build under Wine:
#   wine-run.sh DEFAULT_PREFIX PROGRAM.exe [ARGS...]
# A WINEPREFIX of the caller's is used as given; otherwise the build folder's
# own prefix, made on first use, so the build never touches ~/.wine. The
# prefix is made under a lock: programs started side by side (ctest -j) must
# not each begin to set up the same prefix.
default_prefix=$1
shift
: "${WINEPREFIX:=$default_prefix}"
: "${WINEDEBUG:=-all}"
export WINEPREFIX WINEDEBUG
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
