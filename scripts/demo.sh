#!/bin/sh
# Installs what is missing, builds, lays out the sample installation medium
# in build/medium and runs its setup.exe under Wine in a prefix of the build
# tree. Then shows where the run's log is and what it wrote.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

sh "$root/scripts/install-deps.sh"
BUILD_DIR=$build sh "$root/scripts/build.sh" --target setup helpers monsetup

medium="$build/medium"
rm -rf "$medium"
mkdir -p "$medium"
cp "$root/sample/setup.dat" "$medium/"
cp -R "$root/sample/data" "$medium/"
cp "$build/setup.exe" "$medium/setup.exe"
cp "$build/helpers/"*.dll "$medium/data/"
mkdir -p "$medium/data/Monitor"
cp "$build/sample-programs/monsetup.exe" "$medium/data/Monitor/monsetup.exe"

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
echo "demo: what the run keeps in the registry (32-bit view):"
(cd / && wine reg query "HKLM\\Software\\Wow6432Node\\Halvorn" /s 2>/dev/null | tr -d '\r')
# The run's own verdict is its exit code and its log; the demo has shown both.
exit 0
