#!/bin/sh
# The README's tools table against the programs' own declarations: every built program has a row,
# every row names a built program, and the options a row lists are exactly the options the
# program declares (the option lines of its --help, --help and --version aside), both ways. Each
# option a program's usage lines name is one it declares, and each declared option says what it is.
set -u
bin=$1
readme=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
options() { grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }

# The rows of the table under the README's "## Tools": tool TAB options cell (escaped
# bars inside cells are not cell borders).
awk '/^## Tools$/ { on = 1; next }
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
  "$bin/$name" --help > "$dir/help" 2> /dev/null || fail "$name --help: exit $?"
  printf '%s\n' "$cell" | options > "$dir/readme.opts"
  # The declarations: the option lines after the usage lines and the line about the program.
  awk '/^$/ { listed = 1; next } listed && /^  --/ { print $1 }' "$dir/help" |
    grep -v -x -e '--help' -e '--version' | sort -u > "$dir/declared.opts"
  [ -s "$dir/declared.opts" ] || fail "$name --help lists no option"
  awk '/^$/ { exit } { print }' "$dir/help" | options > "$dir/usage.opts"
  for o in $(comm -23 "$dir/declared.opts" "$dir/readme.opts"); do fail "$name declares $o, its README row does not list it"; done
  for o in $(comm -13 "$dir/declared.opts" "$dir/readme.opts"); do fail "$name: its README row lists $o, which it does not declare"; done
  for o in $(comm -13 "$dir/declared.opts" "$dir/usage.opts"); do fail "$name: its usage names $o, which it does not declare"; done
  # Every option line says what the option is: text beside the name, or on the line below it.
  # (--help puts the text at column 25, below the name when the name is longer.)
  awk '/^$/ { listed = 1; next }
       listed && /^  [^ ]/ { if (pending) print pending
                             pending = substr($0, 23, 2) == "  " && substr($0, 25) ~ /[^ ]/ ? "" : $1; next }
       listed && substr($0, 1, 24) ~ /^ *$/ && substr($0, 25) ~ /^[^ ]/ { pending = "" }
       END { if (pending) print pending }' "$dir/help" > "$dir/bare"
  for o in $(cat "$dir/bare"); do fail "$name: $o is listed without its meaning"; done
done < "$dir/rows"

[ $failures = 0 ] || exit 1
echo "the README's tools table lists every program's declared options"
