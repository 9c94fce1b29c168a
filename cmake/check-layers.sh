#!/bin/sh
# Checks that every folder of the program includes only headers of its own
# folder or of the folders below it. The order, lowest first:
#   profile app fileops wizard install printer device setup checker
# (helpers/HelperApi.h is the family's contract and open to everyone).
# Usage: check-layers.sh SOURCE_DIR
set -eu
root=$1
fail=0
below=""
for layer in profile app fileops wizard install printer device setup checker; do
  allowed="$below $layer"
  if [ -d "$root/$layer" ]; then
    for file in $(find "$root/$layer" \( -name '*.h' -o -name '*.cpp' \) | sort); do
      for header in $(sed -n 's/^#include "\([a-z]*\/[^"]*\)".*/\1/p' "$file"); do
        [ "$header" = helpers/HelperApi.h ] && continue
        case " $allowed " in
          *" ${header%%/*} "*) ;;
          *) echo "FAIL: ${file#"$root"/} includes $header, from a folder above $layer"; fail=1 ;;
        esac
      done
    done
  fi
  below="$allowed"
done
[ $fail -eq 0 ] && echo "every folder includes only its own headers and those below it"
exit $fail
