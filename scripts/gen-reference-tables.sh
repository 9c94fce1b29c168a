#!/bin/sh
# Rewrites the table of commands in docs/reference/command-file.md (between
# the lines <!-- commands:begin --> and <!-- commands:end -->) from the
# program's command table and its descriptions (install/CommandReference.cpp).
# The test docs_tests fails while the two differ; run this after changing a
# command, then commit the reference with the code.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/host-core.sh"
doc=$root/docs/reference/command-file.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC2086
g++ -std=c++17 -O1 -Wall -Wextra -Werror -I"$root" $core_sources "$root/install/CommandTable.cpp" \
  "$root/install/CommandReference.cpp" "$root/tests/docs/GenCommandTable.cpp" -o "$work/gen-command-table"
"$work/gen-command-table" >"$work/table.md"

grep -q '^<!-- commands:begin -->$' "$doc" && grep -q '^<!-- commands:end -->$' "$doc" || {
  echo "gen-reference-tables: $doc lacks the marker lines <!-- commands:begin --> and <!-- commands:end -->" >&2
  exit 1
}
awk -v table="$work/table.md" '
  /^<!-- commands:begin -->$/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
  /^<!-- commands:end -->$/ { skip = 0 }
  !skip { print }
' "$doc" >"$work/doc.md"
if cmp -s "$work/doc.md" "$doc"; then
  echo "gen-reference-tables: $doc is up to date"
else
  cp "$work/doc.md" "$doc"
  echo "gen-reference-tables: rewrote the command table of $doc"
fi
