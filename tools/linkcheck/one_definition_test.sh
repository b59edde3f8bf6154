#!/bin/sh
# Every object with a single definition (a global or static member, a class record, a table) and
# every function is defined in only one of the program and the libraries it loads: a second copy
# in another module is a second application, clock or store (a function's own static object
# included) that code in that module may use. Arguments: the program and the shared libraries.
# Weak and unique definitions (inline functions and variables, templates, type information) are
# merged by the loader and are not counted.
set -u
list=$(mktemp)
trap 'rm -f "$list"' EXIT
for module in "$@"; do
  [ -f "$module" ] || { echo "FAIL: no module $module"; exit 1; }
  case "$module" in
    *.so | *.so.*) symbols=$(nm -D --defined-only "$module") ;;
    *) symbols=$(nm --defined-only "$module") ;;
  esac
  [ -n "$symbols" ] || { echo "FAIL: no symbols in $module"; exit 1; }
  # Code and data of external linkage: text, initialised, zeroed, read-only and small data.
  echo "$symbols" | awk -v m="$(basename "$module")" '
    $2 ~ /^[TBDRGS]$/ && $3 !~ /^(__bss_start|_edata|_end|_init|_fini)$/ { print $3 " " m }' >> "$list"
done
dups=$(sort -u "$list" | awk '{ n[$1]++; w[$1] = w[$1] " " $2 } END { for (s in n) if (n[s] > 1) print s ":" w[s] }')
if [ -n "$dups" ]; then
  echo "FAIL: defined in more than one module:"
  echo "$dups" | sort | head -40
  echo "($(echo "$dups" | wc -l) symbols)"
  exit 1
fi
echo "modules=$# symbols=$(sort -u "$list" | wc -l) defined once"
