#!/bin/sh
# Installs what is missing, builds, lays out the sample installation medium
# in build/medium and runs its setup.exe under Wine in a prefix of the build
# tree. Then shows where the run's log is, what it wrote, and what the run
# keeps in the registry (its install history among it) and on disk.
# Without a display of the user's, the demo clicks through the wizard on
# Xvfb itself: it installs, shows what is there, then runs "setup.exe /U",
# removes everything again and shows that nothing is left.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

sh "$root/scripts/install-deps.sh"
BUILD_DIR=$build sh "$root/scripts/build.sh" --target setup helpers monsetup drvsetup wizard_driver desktop_keeper

medium="$build/medium"
rm -rf "$medium"
mkdir -p "$medium"
cp "$root/sample/setup.dat" "$medium/"
cp -R "$root/sample/data" "$medium/"
cp "$build/setup.exe" "$medium/setup.exe"
cp "$build/helpers/"*.dll "$build/helpers/"*.exe "$medium/data/"
mkdir -p "$medium/data/Monitor"
cp "$build/sample-programs/monsetup.exe" "$medium/data/Monitor/monsetup.exe"
cp "$build/sample-programs/drvsetup.exe" "$medium/data/drvsetup.exe"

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
keep_desktop "$build/tests/bin/desktop_keeper.exe"

temp_unix="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
driver="$build/tests/bin/wizard_driver.exe"
class="Halvorn Printer Installer Program Installer Program"
product_unix="$WINEPREFIX/drive_c/Program Files (x86)/Halvorn/LaserLine 420"
[ -d "$WINEPREFIX/drive_c/Program Files (x86)" ] || product_unix="$WINEPREFIX/drive_c/Program Files/Halvorn/LaserLine 420"

latest_log() { ls -t "$temp_unix"/setup.exe*.log 2>/dev/null | head -n 1 || true; }

show_log() {
  log=$(latest_log)
  if [ -z "$log" ]; then
    printf 'demo: no log was written in %s\n' "$temp_unix" >&2
    exit 1
  fi
  printf 'demo: the log is %s (on this machine: %s)\n' "C:\\users\\$(id -un)\\Temp\\$(basename "$log")" "$log"
  echo "----------------------------------------------------------------------"
  tr -d '\r' < "$log"
  echo "----------------------------------------------------------------------"
}

show_state() {
  echo "demo: what the run keeps in the registry (32-bit view), its install history among it:"
  (cd / && wine reg query "HKLM\\Software\\Wow6432Node\\Halvorn" /s 2>/dev/null | tr -d '\r') || echo "  (nothing)"
  echo "demo: the installed history alone:"
  (cd / && wine reg query "HKLM\\Software\\Wow6432Node\\Halvorn\\Halvorn Printer Installer Program\\Installed\\InstHistory" 2>/dev/null | tr -d '\r') || echo "  (none)"
  echo "demo: the uninstall entry:"
  (cd / && wine reg query "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Halvorn LaserLine 420" 2>/dev/null | tr -d '\r') || echo "  (none)"
  echo "demo: the product's folder:"
  if [ -d "$product_unix" ]; then (cd "$product_unix" && find . -type f | sort); else echo "  (not there)"; fi
}

show_printers() {
  echo "demo: the printers and printer drivers of Wine's spooler:"
  (cd / && wine reg query "HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers" 2>/dev/null | tr -d '\r' | grep -i "Printers\\\\" | sed 's/.*Printers\\/  printer: /') || true
  (cd / && wine reg query "HKLM\\System\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3" 2>/dev/null | tr -d '\r' | grep -i "Version-3\\\\" | sed 's/.*Version-3\\/  driver: /') || true
}

# Clicks a control of the wizard (or of a box with that caption) by its text.
click() {
  wine "$driver" "$1" click "$2" >/dev/null 2>&1 || echo "demo: could not click \"$2\""
  sleep 2
}

# Starts setup.exe with the given switches and waits until its wizard is up
# (or the run has ended by itself); sets runner.
start_setup() {
  rm -f "$temp_unix"/setup.exe*.log
  (cd "$medium" && wine setup.exe "$@" >/dev/null 2>&1) &
  runner=$!
  for _ in $(seq 1 60); do
    if grep -qs "Start installation" "$temp_unix"/setup.exe*.log || ! kill -0 "$runner" 2>/dev/null; then break; fi
    sleep 1
  done
  sleep 2
}

wait_for_end() {
  for _ in $(seq 1 60); do
    kill -0 "$runner" 2>/dev/null || break
    sleep 1
  done
  if kill -0 "$runner" 2>/dev/null; then
    echo "demo: setup.exe did not end; the demo ends it"
    wineserver -k 2>/dev/null || true
  fi
  status=0
  wait "$runner" || status=$?
  echo "demo: setup.exe ended with exit code $status"
}

echo "demo: running $medium/setup.exe $*"
status=0
if $interactive; then
  (cd "$medium" && wine setup.exe "$@") || status=$?
  echo "demo: setup.exe ended with exit code $status"
  show_log
  show_state
  exit 0
fi

start_setup "$@"
if ! kill -0 "$runner" 2>/dev/null; then
  wait_for_end
  show_log
  show_state
  exit 0
fi
mkdir -p "$build/screenshots"
import -window root "$build/screenshots/demo.png" 2>/dev/null || true
echo "demo: the wizard is open; a picture of it is $build/screenshots/demo.png"
echo "demo: clicking through it: Next, I accept and Next, Next, Next (copies the files, installs the driver and"
echo "demo: the status monitor), Next on the printer page and No (no printer is connected here), Finish"
click "$class" "&Next >"
click "$class" "I &accept the terms of the license agreement"
click "$class" "&Next >"
click "$class" "&Next >"
click "$class" "&Next >"
# The copy page and the installation page go on by themselves.
for _ in $(seq 1 60); do
  grep -qs "Call MyInstall" "$(latest_log)" && grep -qs "Save Installed Registry Key" "$(latest_log)" && break
  sleep 1
done
sleep 3
click "$class" "&Next >"
wine "$driver" "Halvorn Printer Installer Program" press 2 >/dev/null 2>&1 || echo "demo: could not answer the printer warning"
sleep 2
click "$class" "&Finish"
wait_for_end
show_log
show_state
show_printers

echo "demo: running $medium/setup.exe /U and clicking Remove, Next and Finish"
start_setup /U
click "$class" "&Remove"
click "$class" "&Next >"
sleep 8
click "$class" "&Finish"
wait_for_end
show_log
show_state
show_printers
# The run's own verdict is its exit code and its log; the demo has shown both.
exit 0
