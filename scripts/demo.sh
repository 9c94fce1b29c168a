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
cp "$build/helpers/"*.dll "$build/helpers/"*.exe "$medium/data/"
mkdir -p "$medium/data/Monitor"
cp "$build/sample-programs/monsetup.exe" "$medium/data/Monitor/monsetup.exe"

export WINEPREFIX="$build/demo-prefix"
. "$root/scripts/wine-prefix.sh"
trap stop_wine EXIT INT TERM
# A display of the user's opens the wizard there to be clicked through;
# without one the wizard opens on Xvfb and the demo saves a picture of it.
interactive=false
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  interactive=true
else
  start_display
fi
echo "demo: making a fresh Wine prefix in $WINEPREFIX"
fresh_prefix

temp_unix="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
echo "demo: running $medium/setup.exe $*"
status=0
if $interactive; then
  (cd "$medium" && wine setup.exe "$@") || status=$?
  echo "demo: setup.exe ended with exit code $status"
else
  (cd "$medium" && wine setup.exe "$@" >/dev/null 2>&1) &
  runner=$!
  # Wait until the wizard has started (or the run has ended by itself).
  for _ in $(seq 1 60); do
    if grep -qs "Start installation" "$temp_unix"/setup.exe*.log || ! kill -0 "$runner" 2>/dev/null; then break; fi
    sleep 1
  done
  if kill -0 "$runner" 2>/dev/null; then
    sleep 2
    mkdir -p "$build/screenshots"
    import -window root "$build/screenshots/demo.png" 2>/dev/null || true
    echo "demo: the wizard is open; a picture of it is $build/screenshots/demo.png"
    echo "demo: no one can click on this display, so the demo ends the program now"
    wineserver -k 2>/dev/null || true
  else
    wait "$runner" || status=$?
    echo "demo: setup.exe ended with exit code $status"
  fi
fi

log=$(ls -t "$temp_unix"/setup.exe*.log 2>/dev/null | head -n 1 || true)
if [ -z "$log" ]; then
  printf 'demo: no log was written in %s\n' "$temp_unix" >&2
  exit 1
fi
printf 'demo: the log is %s (on this machine: %s)\n' "C:\\users\\$(id -un)\\Temp\\$(basename "$log")" "$log"
echo "----------------------------------------------------------------------"
tr -d '\r' < "$log"
echo "----------------------------------------------------------------------"
echo "demo: what the run keeps in the registry (32-bit view):"
(cd / && wine reg query "HKLM\\Software\\Wow6432Node\\Halvorn" /s 2>/dev/null | tr -d '\r')
# The run's own verdict is its exit code and its log; the demo has shown both.
exit 0
