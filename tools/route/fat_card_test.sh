#!/bin/sh
# velko-route --save on a storage card with a FAT file system (an image made with mkfs.vfat, mounted
# through FUSE with fusefat, or with a loop mount where the kernel has vfat): such a file system has
# no unnamed files, no RENAME_NOREPLACE and no hard links, and the save still claims its name
# whole: saved and read back, a second save of the name refused as taken (exit 2) with the first
# file left as it was, and nothing left beside it (a name in Latin letters: fusefat takes no other).
# Without the tools or the right to mount, the test says why and is skipped (exit 77).
#   fat_card_test.sh DEVICE VELKO-ROUTE
set -u
dev=$1
route=$2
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
echo "velko-route saves on a FAT card ($mounted)"
