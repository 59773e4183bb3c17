#!/bin/sh
# Readies Wine for the tests of vorn.exe: makes the Wine prefix (WINEPREFIX,
# set by the test) and starts one wineserver that stays until the stop test
# ends it, together with Wine's own background programs. Every run of
# vorn.exe then finds them ready instead of starting them again.
#
# The background programs keep the standard streams they started with, so
# they get none of the test's: a test whose output pipe they held would never
# end.
#
# Usage: start_wine.sh WINE WINESERVER
set -eu
wine=$1
wineserver=$2

mkdir -p "$WINEPREFIX"
# Fails when the server of this prefix already runs, which is as good.
"$wineserver" -p </dev/null >/dev/null 2>&1 || :
# Makes the prefix on first use (and says so on standard error) and starts
# the background programs.
"$wine" wineboot --init </dev/null >/dev/null 2>&1
echo "Wine is ready in $WINEPREFIX"
