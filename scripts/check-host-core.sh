#!/bin/sh
# Builds the text core of the profile reader with the host compiler under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs its checks on
# crafted inputs and on the sample medium's scripts.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/host-core}
. "$root/scripts/host-core.sh"
mkdir -p "$out/inputs"
# shellcheck disable=SC2086
g++ -std=c++20 -Wall -Wextra -Werror -g -O1 -fsanitize=address,undefined -fno-sanitize-recover=all \
  -I"$root" $core_sources "$root/tests/host/ProfileCoreCheck.cpp" -o "$out/profile_core_check"
"$out/profile_core_check" "$out/inputs" "$root/sample/setup.dat" "$root/sample/data/rorevi.hvi" \
  "$root/sample/data/rorevi.cmd" "$root/sample/data/String/Lang_EN.str"
