#!/bin/sh
# velko-route --save on a storage card with a FAT file system (an image made with mkfs.vfat, mounted
# through FUSE with fusefat, or with a loop mount where the kernel has vfat): such a file system has
# no unnamed files, no RENAME_NOREPLACE and no hard links, and the save still claims its name
# whole: saved and read back, a second save of the name refused as taken (exit 2) with the first
# file left as it was, and nothing left beside it (a name in Latin letters: fusefat takes no other).
# Then the save killed before each change it makes on the card (strace injects SIGKILL at that
# call): a claim that did not become the whole route is not listed by the program's saved-route
# screen (velko-dialog), does not block the next save of the name, and the next save leaves
# nothing else beside the route, which is whole.
# Without the tools or the right to mount, the test says why and is skipped (exit 77).
#   fat_card_test.sh DEVICE VELKO-ROUTE [VELKO-DIALOG]
set -u
dev=$1
route=$2
dialog=${3:-}
dir=$(mktemp -d)
mnt="$dir/card"
mounted=
cleanup() {
  if [ -n "$mounted" ]; then
    fusermount -u "$mnt" 2> /dev/null || umount "$mnt" 2> /dev/null
  fi
  [ -n "${KEEP:-}" ] || rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  cat "$dir/out.txt" "$dir/err.txt" 2> /dev/null | tail -20
  exit 1
}
skip() {
  echo "SKIPPED: $*"
  exit 77
}
command -v mkfs.vfat > /dev/null || skip "no mkfs.vfat (Debian's dosfstools)"
truncate -s 32M "$dir/card.img" && mkfs.vfat -n CARD "$dir/card.img" > /dev/null 2>&1 || skip "mkfs.vfat failed"
mkdir "$mnt"
if mount -o loop "$dir/card.img" "$mnt" 2> /dev/null; then
  mounted=loop
elif command -v fusefat > /dev/null && [ -c /dev/fuse ] && fusefat -o rw+ "$dir/card.img" "$mnt" > /dev/null 2>&1; then
  mounted=fuse
else
  skip "the FAT image cannot be mounted here (no loop mount of vfat, and no fusefat or /dev/fuse)"
fi
[ "$(stat -f -c %T "$mnt")" != "$(stat -f -c %T "$dir")" ] || fail "the card is not mounted at $mnt"
cp -R "$dev" "$dir/dev" || fail "copy the sample device"
# The card's user folder on the FAT card, where the sample saves its routes (current_storage 1).
mkdir "$mnt/VelkoData" || fail "cannot make a folder on the card"
rm -rf "$dir/dev/Storage Card/VelkoData"
ln -s "$mnt/VelkoData" "$dir/dev/Storage Card/VelkoData"
ln "$dir/card.img" "$mnt/VelkoData/link" 2> /dev/null && fail "the card takes hard links: no FAT card"

# From 가람시청 (network 45763393,13506433) to 나래 (45735368,13536388).
plan() { "$route" --root "$dir/dev" --net --from 45763393,13506433 --to 45735368,13536388 "$@"; }
plan --save card > "$dir/out.txt" 2> "$dir/err.txt" || fail "velko-route --save on a FAT card ($mounted): exit $?"
file="$dir/dev/Storage Card/VelkoData/cardR.vkp"
grep -qxF "saved=\"$file\"" "$dir/out.txt" || fail "saved= does not name $file"
[ -s "$mnt/VelkoData/cardR.vkp" ] || fail "the route is not on the card"
"$route" --dump "$file" > "$dir/dump.txt" 2>&1 || fail "the saved route does not read back: $(cat "$dir/dump.txt")"
grep -q '^item ' "$dir/dump.txt" || fail "the saved route reads back without items"
cp "$mnt/VelkoData/cardR.vkp" "$dir/first.vkp"
plan --save card > "$dir/out.txt" 2> "$dir/err.txt"
code=$?
[ $code = 2 ] || fail "a second save of the name on a FAT card: exit $code, 2 expected"
cmp -s "$dir/first.vkp" "$mnt/VelkoData/cardR.vkp" || fail "the first save was changed by the refused one"
[ "$(ls -A "$mnt/VelkoData")" = "cardR.vkp" ] || fail "left on the card: $(ls -A "$mnt/VelkoData")"

# Killed at each change a save makes on the card.
if [ -z "$dialog" ] || ! command -v strace > /dev/null ||
  ! strace -f -o /dev/null -e trace=getppid -e inject=getppid:error=EIO true 2> /dev/null; then
  echo "velko-route saves on a FAT card ($mounted); the kills not tried (no strace or velko-dialog)"
  exit 0
fi
# A program run under strace: the leak checker of a sanitized build cannot run under ptrace.
traced() { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -o "$@"; }
changes="rename renameat renameat2 link linkat unlink unlinkat write fsync ftruncate"
rm -f "$mnt/VelkoData/"*
traced "$dir/trace.txt" -e trace="$(echo $changes | tr ' ' ,)" "$route" --root "$dir/dev" --net \
  --from 45763393,13506433 --to 45735368,13536388 --save card > /dev/null 2>&1 || fail "a traced save"
cmp -s "$dir/first.vkp" "$mnt/VelkoData/cardR.vkp" || fail "a second save of the route differs from the first"
counts=$(sed -n 's/^[0-9]* *\([a-z0-9]*\)(.*/\1/p' "$dir/trace.txt" | sort | uniq -c | awk '{ print $2 "=" $1 }')
# The rows of the program's saved-route screen.
rows() {
  printf 'wait 100\ntap 175 18\nwait 100\n' > "$dir/rows.script"
  "$dialog" --root "$dir/dev" --dialog savedroutes --script "$dir/rows.script" --out "$dir/frames" 2> /dev/null |
    sed -n 's/^row\.[0-9]*=//p'
}
kills=0 claims=0
for c in $counts; do
  call=${c%=*}
  n=1
  while [ "$n" -le "${c#*=}" ]; do
    what="killed at $call #$n"
    rm -f "$mnt/VelkoData/"* "$mnt/VelkoData/".[!.]* 2> /dev/null
    traced /dev/null -e trace="$call" -e inject="$call:signal=SIGKILL:when=$n" "$route" --root "$dir/dev" --net \
      --from 45763393,13506433 --to 45735368,13536388 --save card > /dev/null 2>&1
    if [ -s "$mnt/VelkoData/cardR.vkp" ]; then
      # Saved whole before the kill: listed, and the name is taken.
      cmp -s "$dir/first.vkp" "$mnt/VelkoData/cardR.vkp" || fail "$what: the route is not whole"
      [ "$(rows)" = cardR.vkp ] || fail "$what: a whole route is not listed: $(rows)"
      plan --save card > /dev/null 2>&1
      [ $? = 2 ] || fail "$what: a saved route's name was taken again"
    else
      [ -e "$mnt/VelkoData/cardR.vkp" ] && claims=$((claims + 1))
      [ -z "$(rows)" ] || fail "$what: listed: $(rows)"
      plan --save card > "$dir/out.txt" 2> "$dir/err.txt" || fail "$what: the next save of the name: exit $?"
      cmp -s "$dir/first.vkp" "$mnt/VelkoData/cardR.vkp" || fail "$what: the next save is not whole"
    fi
    [ "$(ls -A "$mnt/VelkoData")" = "cardR.vkp" ] || fail "$what: left on the card: $(ls -A "$mnt/VelkoData")"
    kills=$((kills + 1))
    n=$((n + 1))
  done
done
[ "$claims" -gt 0 ] || fail "no kill left an empty claim: the kills missed the claim"
echo "velko-route saves on a FAT card ($mounted); killed at each of $kills changes ($claims empty claims): never listed, never in the way"
