#!/bin/sh
# Runs the sample medium under Xvfb inside Wine's virtual desktop (which
# draws window frames), walks through the wizard's pages and saves one PNG
# per page, and one of the cancel confirmation, in build/screenshots.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

sh "$root/scripts/install-deps.sh"
BUILD_DIR=$build sh "$root/scripts/build.sh" --target setup helpers monsetup drvsetup wizard_driver desktop_keeper

medium="$build/medium"
rm -rf "$medium"
mkdir -p "$medium/data/Monitor"
cp "$root/sample/setup.dat" "$medium/"
cp -R "$root/sample/data" "$medium/"
cp "$build/setup.exe" "$medium/setup.exe"
cp "$build/helpers/"*.dll "$build/helpers/"*.exe "$medium/data/"
cp "$build/sample-programs/monsetup.exe" "$medium/data/Monitor/monsetup.exe"
cp "$build/sample-programs/drvsetup.exe" "$medium/data/drvsetup.exe"
driver="$build/tests/bin/wizard_driver.exe"

export WINEPREFIX="$build/screenshot-prefix"
. "$root/scripts/wine-prefix.sh"
trap stop_wine EXIT INT TERM
start_display
echo "screenshots: making a fresh Wine prefix in $WINEPREFIX"
fresh_prefix
keep_desktop "$build/tests/bin/desktop_keeper.exe"

shots="$build/screenshots"
rm -rf "$shots"
mkdir -p "$shots"
temp_unix="$WINEPREFIX/drive_c/users/$(id -un)/Temp"
class="Halvorn Printer Installer Program Installer Program"

(cd "$medium" && wine explorer /desktop=Halvorn,1024x768 setup.exe "$@" >/dev/null 2>&1) &
for _ in $(seq 1 60); do
  grep -qs "Start installation" "$temp_unix"/setup.exe*.log && break
  sleep 1
done
sleep 3

snap() {
  import -window root "$shots/$1.png"
  echo "screenshots: $shots/$1.png"
}

# The first page in German, chosen in its language box.
wine explorer /desktop=Halvorn,1024x768 "$driver" "$class" language 1 >/dev/null 2>&1 || true
sleep 3
snap "00-page-german"
wine explorer /desktop=Halvorn,1024x768 "$driver" "$class" language 0 >/dev/null 2>&1 || true
sleep 3

drive() { wine explorer /desktop=Halvorn,1024x768 "$driver" "$@" >/dev/null 2>&1 || true; }
click() {
  drive "$class" click "$1"
  sleep 2
}

# The pages as a user goes through them.
snap "01-welcome"
click "&Next >"
snap "02-license"
click "I &accept the terms of the license agreement"
snap "03-license-accepted"
click "&Next >"
snap "04-options-destination"
# The options page opens a modal page from its link.
click "About this setup"
snap "05-modal"
drive "About this setup" press 61438
sleep 2
click "&Next >"
snap "06-items"
click "&Next >"
# The copy page and the installation page go on by themselves.
sleep 1
snap "07-copy-or-install"
for _ in $(seq 1 60); do
  grep -qs "Save Installed Registry Key" "$(ls -t "$temp_unix"/setup.exe*.log | head -n 1)" && break
  sleep 1
done
sleep 1
snap "08-installed"
sleep 3
snap "09-printer-connection"
click "&Next >"
snap "10-printer-warning"
# No goes on without the printer, to the finish page; the test-print page,
# which needs a connected printer, is shown from the page list.
drive "Halvorn Printer Installer Program" press 2
sleep 2
snap "11-finish"
drive "$class" back
sleep 2
snap "12-test-print"
drive "$class" next
sleep 2
page=13

wine explorer /desktop=Halvorn,1024x768 "$driver" "$class" close >/dev/null 2>&1 || true
sleep 3
snap "$(printf '%02d' "$page")-cancel"
wine explorer /desktop=Halvorn,1024x768 "$driver" "Halvorn Printer Installer Program" press 2 >/dev/null 2>&1 || true
sleep 3
echo "screenshots: the log of the run:"
tr -d '\r' < "$(ls -t "$temp_unix"/setup.exe*.log | head -n 1)" | tail -n 12
