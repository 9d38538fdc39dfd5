#!/bin/sh
# Runs a program of the Windows cross build under Wine:
#   wine-run.sh DEFAULT_PREFIX PROGRAM.exe [ARGS...]
# A WINEPREFIX of the caller's is used as given; otherwise the build folder's
# own prefix, made on first use (wine-prefix.sh), so the build never touches
# ~/.wine.
default_prefix=$1
shift
: "${WINEPREFIX:=$default_prefix}"
: "${WINEDEBUG:=-all}"
export WINEPREFIX WINEDEBUG
/bin/sh "$(dirname "$0")/wine-prefix.sh"
exec wine "$@"
