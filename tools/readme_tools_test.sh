#!/bin/sh
# The README's tools table against the programs themselves: every built program has a row, every
# row names a built program, and the options a row lists are exactly those the program's --help
# lists (an option the usage gained or lost shows here as missing from one side). Options that
# a --help names in passing for another program, "(as velko-route --net takes them)", are not its own.
set -u
bin=$1
readme=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
options() { grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }

# The rows of the table under "### The tools and their options": tool TAB options cell (escaped
# bars inside cells are not cell borders).
awk '/^### The tools and their options/ { on = 1; next }
     on && /^#/ { exit }
     on && /^\| `velko/ {
       line = $0; gsub(/\\\|/, "\001", line)
       n = split(line, cell, "|")
       tool = cell[2]; gsub(/[` ]/, "", tool)
       print tool "\t" cell[3] }' "$readme" > "$dir/rows"
[ -s "$dir/rows" ] || fail "no tools table in $readme"

for prog in "$bin"/velko*; do
  name=$(basename "$prog")
  grep -q "^$name	" "$dir/rows" || fail "$name has no row in the tools table"
done
while IFS='	' read -r name cell; do
  if [ ! -x "$bin/$name" ]; then
    fail "the row $name names no built program"
    continue
  fi
  printf '%s\n' "$cell" | options > "$dir/readme.opts"
  "$bin/$name" --help | tr '\n' ' ' | sed 's/([^)]*velko-[^)]*)//g' | options > "$dir/help.opts"
  for o in $(comm -23 "$dir/help.opts" "$dir/readme.opts"); do fail "$name: --help lists $o, its README row does not"; done
  for o in $(comm -13 "$dir/help.opts" "$dir/readme.opts"); do fail "$name: its README row lists $o, --help does not"; done
done < "$dir/rows"

[ $failures = 0 ] || exit 1
echo "the README's tools table matches every program's --help"
