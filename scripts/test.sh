#!/bin/sh
# Installs what is missing, builds, and runs every test under Wine in a
# fresh prefix of the build tree (never the developer's own), with Xvfb for
# the tests that need a display. Prints CTest's summary; fails when a test fails.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

sh "$root/scripts/install-deps.sh"
BUILD_DIR=$build sh "$root/scripts/build.sh"

export WINEPREFIX="$build/wineprefix"
. "$root/scripts/wine-prefix.sh"
trap stop_wine EXIT INT TERM
start_display
echo "test: making a fresh Wine prefix in $WINEPREFIX"
fresh_prefix
# Xvfb has no window manager: Wine would wait two seconds for one each time
# a window it lets a manager handle is hidden or destroyed. The tests' windows
# are Wine's own to manage.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
keep_desktop "$build/tests/bin/desktop_keeper.exe"

cd "$build"
ctest --output-on-failure --timeout 600 "$@"
