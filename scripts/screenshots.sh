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

count=$(sed -n '/^\[INSTALL_PAGES\]/,/^\[/p' "$medium/data/rorevi.hvi" | grep -c '^NORMAL\.\|^[A-Z_0-9]*\.' || true)
page=1
while [ "$page" -le "$count" ]; do
  snap "$(printf '%02d' "$page")-page"
  if [ "$page" -eq 2 ]; then
    # The options page opens a modal page from its link.
    wine explorer /desktop=Halvorn,1024x768 "$driver" "$class" click "About this setup" >/dev/null 2>&1 || true
    sleep 3
    snap "$(printf '%02d' "$page")-modal"
    wine explorer /desktop=Halvorn,1024x768 "$driver" "About this setup" press 61438 >/dev/null 2>&1 || true
    sleep 2
  fi
  wine explorer /desktop=Halvorn,1024x768 "$driver" "$class" next >/dev/null 2>&1 || true
  sleep 2
  page=$((page + 1))
done

wine explorer /desktop=Halvorn,1024x768 "$driver" "$class" close >/dev/null 2>&1 || true
sleep 3
snap "$(printf '%02d' "$page")-cancel"
wine explorer /desktop=Halvorn,1024x768 "$driver" "Halvorn Printer Installer Program" press 2 >/dev/null 2>&1 || true
sleep 3
echo "screenshots: the log of the run:"
tr -d '\r' < "$(ls -t "$temp_unix"/setup.exe*.log | head -n 1)" | tail -n 12
