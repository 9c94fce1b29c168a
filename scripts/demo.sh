#!/bin/sh
# Installs what is missing, builds, lays out the sample installation medium
# in build/medium and runs its setup.exe under Wine in a prefix of the build
# tree. Then shows where the run's log is and what it wrote.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

sh "$root/scripts/install-deps.sh"
BUILD_DIR=$build sh "$root/scripts/build.sh" --target setup

medium="$build/medium"
rm -rf "$medium"
mkdir -p "$medium"
cp -R "$root/sample/." "$medium/"
cp "$build/setup.exe" "$medium/setup.exe"

export WINEPREFIX="$build/demo-prefix"
. "$root/scripts/wine-prefix.sh"
trap stop_wine EXIT INT TERM
start_display
echo "demo: making a fresh Wine prefix in $WINEPREFIX"
fresh_prefix

echo "demo: running $medium/setup.exe $*"
status=0
(cd "$medium" && wine setup.exe "$@") || status=$?
echo "demo: setup.exe ended with exit code $status"

temp=$(wine cmd /c echo %TEMP% 2>/dev/null | tr -d '\r')
temp_unix=$(winepath -u "$temp" 2>/dev/null | tr -d '\r')
log=$(ls -t "$temp_unix"/setup.exe*.log 2>/dev/null | head -n 1 || true)
if [ -z "$log" ]; then
  printf 'demo: no log was written in %s\n' "$temp" >&2
  exit 1
fi
printf 'demo: the log is %s (on this machine: %s)\n' "$(winepath -w "$log" 2>/dev/null | tr -d '\r')" "$log"
echo "----------------------------------------------------------------------"
tr -d '\r' < "$log"
echo "----------------------------------------------------------------------"
exit $status
