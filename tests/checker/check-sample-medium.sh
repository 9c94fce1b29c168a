#!/bin/sh
# The Windows medium checker under Wine on the sample medium laid out as it
# ships (as scripts/demo.sh lays it out): it must pass. Then the same medium
# without a helper library it names and with a bitmap that no resource
# holds must fail with exactly those lines, and a folder without data file
# must not be readable.
# Usage: check-sample-medium.sh SOURCE_DIR BUILD_DIR MEDIUMCHECK_EXE
set -eu
root=$1
build=$2
checker=$3
medium="$build/checker-medium"

rm -rf "$medium"
mkdir -p "$medium/data/Monitor"
cp "$root/sample/setup.dat" "$medium/"
cp -R "$root/sample/data/." "$medium/data/"
cp "$build/setup.exe" "$medium/setup.exe"
cp "$build/helpers/"*.dll "$build/helpers/"*.exe "$medium/data/"
cp "$build/sample-programs/monsetup.exe" "$medium/data/Monitor/monsetup.exe"
cp "$build/sample-programs/drvsetup.exe" "$medium/data/drvsetup.exe"

windows_path() { printf 'Z:%s' "$1" | tr '/' '\\'; }
run() {
  set +e
  "$build/wine-run.sh" "$checker" "$(windows_path "$1")" >"$build/checker-output.txt"
  status=$?
  set -e
  output=$(tr -d '\r' <"$build/checker-output.txt")
  printf '%s\n' "$output"
}
fail() {
  echo "FAIL: $*"
  exit 1
}

run "$medium"
[ "$status" -eq 0 ] || fail "the sample medium has problems (exit code $status)"
[ "$output" = "mediumcheck: no problems in $(windows_path "$medium")" ] || fail "unexpected output"

rm "$medium/data/Hvdiag.dll"
sed -i 's/^NAME = PRINTER_BMP/NAME = PRINTER_BMPX/' "$medium/data/rorevi.hvi"
run "$medium"
[ "$status" -eq 1 ] || fail "a broken medium passed (exit code $status)"
expected="setup.dat [INSTALLER_FILE_INFO] DIAGNOSIS_DLL: helper library data/Hvdiag.dll is missing
data/rorevi.hvi [BITMAP.PRINTER] NAME: bitmap PRINTER_BMPX is missing: neither data/HVres.dll nor setup.exe holds it
mediumcheck: 2 problems in $(windows_path "$medium")"
[ "$output" = "$expected" ] || fail "expected:
$expected"

run "$medium/data"
[ "$status" -eq 2 ] || fail "a folder without data file was read (exit code $status)"
echo "mediumcheck: the sample medium passes; a missing library, a missing bitmap and a missing data file are found"
