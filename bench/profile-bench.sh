#!/bin/sh
# Builds the profile reader's benchmark with the host compiler, optimized as
# a release would be, into build/bench/ (or $BUILD_DIR/bench) and runs it on
# script files it generates in a temporary folder: it prints load and lookup
# times and how they grow with the file. Exits 0 whatever the figures.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BUILD_DIR:-$root/build}/bench
. "$root/scripts/host-core.sh"
mkdir -p "$out"
# shellcheck disable=SC2086
g++ -std=c++20 -O2 -Wall -Wextra -I"$root" $core_sources "$root/bench/ProfileBench.cpp" -o "$out/profile_bench"

# The generated files (some MB) go away also when the run is interrupted.
files=$(mktemp -d "${TMPDIR:-/tmp}/profile-bench.XXXXXX")
trap 'rm -rf "$files"' EXIT
trap 'exit 130' INT TERM
"$out/profile_bench" "$files"
