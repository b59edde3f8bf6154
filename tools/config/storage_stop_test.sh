#!/bin/sh
# A switch of the storage (velko-config --set current_storage=0, the program's storage page's own
# move) stopped at every step it can stop at. PART kills: killed before each change it makes to
# the disk (each rename, link, removal, new folder, write and flush: run under strace with SIGKILL
# injected at that call), with the device root as given; velko's own start after two of them.
# PART roots: killed at each change of a name (rename, link, removal, folder) with the root named
# the three other ways (relative, through a link, with ".."). PART failures: failing at each change instead
# (EIO; ENOSPC for writes, a full disk). Right after a stop no byte the user had is lost; after
# the next start (velko-config --set, which settles a switch cut short as velko's start does) the
# settings in force name the folder that holds every one of the user's files, byte for byte: the
# card's as before, or the memory's, where the files that met one of their name are kept both. A
# failure says its own cause. The card's emptied folder that cannot be removed (EBUSY) does not
# fail the switch.
#   MODE disk: the sample's card folder on the same disk as the memory's.
#   MODE fat: the card's folder is a FAT card image mounted there through FUSE (fusefat), so every
#   move is a copy between two file systems; its removal then fails for real (a mount point), and
#   a card that is full refuses the switch back.
#   storage_stop_test.sh DEVICE MODE PART VELKO-CONFIG VELKO
set -u
shared=$(cd "$1" && pwd)
mode=$2
part=$3
config=$4
velko=$5
dir=$(mktemp -d)
mnt=
cleanup() {
  [ -n "$mnt" ] && { fusermount -u "$mnt" 2> /dev/null || umount "$mnt" 2> /dev/null; }
  [ -n "${KEEP:-}" ] || rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  tail -5 "$dir/err.txt" 2> /dev/null
  exit 1
}
skip() {
  echo "SKIPPED: $*"
  exit 77
}
command -v strace > /dev/null || skip "no strace"
# A program run under strace: the leak checker of a sanitized build cannot run under ptrace.
traced() { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -o "$@"; }
strace -f -o /dev/null -e trace=getppid -e inject=getppid:error=EIO true 2> /dev/null || skip "strace cannot trace here"

# The changes a switch can make to the disk: a kill before any one of them is a place it stops.
changes="rename renameat renameat2 link linkat unlink unlinkat mkdir mkdirat rmdir write pwrite64 fsync fdatasync ftruncate"

. "$(dirname "$0")/storage_device.sh"

# A fresh device: the sample, its user files on the card, and files of the same names already in
# the memory's folder: an older route of one name, newer points, an empty safe-driving file (as a
# start on the memory leaves one), a copy of a route with the same bytes, and a file of its own.
if [ "$mode" = fat ]; then
  command -v mkfs.vfat > /dev/null && command -v fusefat > /dev/null && [ -c /dev/fuse ] || skip "no mkfs.vfat, fusefat or /dev/fuse"
  memo=memoR.vkp same=oldR.vkp
else
  memo=메모R.vkp same=이전경로R.vkp
fi
fresh() {
  [ -n "$mnt" ] && { fusermount -u "$mnt" 2> /dev/null; mnt=; }
  rm -rf "$dir/card.img"
  copy_device
  if [ "$mode" = fat ]; then
    # fusefat takes names of Latin letters only: the sample's routes under such names.
    mv "$card/메모R.vkp" "$card/memoR.vkp" && mv "$card/이전경로R.vkp" "$card/oldR.vkp" &&
      mv "$card/가람-나루R.vkp" "$card/homeR.vkp" && mv "$card/출장.pos" "$card/trip.pos" || fail "rename the card's files"
    truncate -s 8M "$dir/card.img" && mkfs.vfat -n CARD "$dir/card.img" > /dev/null 2>&1 || fail "mkfs.vfat"
    mv "$card" "$dir/card-files" && mkdir "$card" || fail "make the mount point"
    fusefat -o rw+ "$dir/card.img" "$card" > /dev/null 2>&1 || skip "the FAT image cannot be mounted here"
    mnt=$card
    cp --preserve=timestamps "$dir/card-files/"* "$card/" && rm -rf "$dir/card-files" || fail "copy the user files onto the card"
  fi
  mkdir -p "$memory"
  printf "the memory's older memo" > "$memory/$memo" && touch -d '2001-02-03 04:05:06' "$memory/$memo"
  # (Points the program reads: the sample's point folder file, which differs from its points.)
  cp "$shared/Storage Card/VelkoData/출장.pos" "$memory/position" && touch -d 'now + 1 hour' "$memory/position"
  : > "$memory/guidepoint" && touch -d 'now + 1 hour' "$memory/guidepoint"
  cp --preserve=timestamps "$card/$same" "$memory/$same"
  printf "mine" > "$memory/mine.txt"
}

# The user's files of a folder: name, size and checksum (the settings file apart: each switch
# writes its own; and the switch's record and the new files of writers killed on the way, which the
# next start removes). Empty folders do not show.
files() {
  [ -d "$1" ] && (cd "$1" && find . -type f ! -name config.bin ! -name StorageChange.txt ! -name '*.new' \
    ! -name '.velko-copy-*' -exec cksum {} + | awk '{ print $3, $2, $1 }' | sort)
}
sum() { cksum < "$1" | awk '{ print $2, $1 }'; }
inforce() { "$config" --root "$dev" 2> /dev/null | sed -n 's/^setting.current_storage=//p'; }

# The two states a switch may leave, worked out by hand from the fresh device: before (each
# folder as it was), and after (the card's files in the memory's folder: the files in use keep
# their names whatever their age, the card's memo and points, and the memory's ones of those names
# are kept beside them as NAME(2); the card's safe-driving points over the empty file, the route
# with the same bytes once, the memory's own file; nothing left on the card).
fresh
{ echo "memory:"; files "$memory"; echo "card:"; files "$card"; } > "$dir/before.txt"
{
  (cd "$card" && for f in *; do
    case "$f" in
    config.bin) ;;
    *) echo "./$f $(sum "$f")" ;;
    esac
  done)
  echo "./${memo%.vkp}(2).vkp $(sum "$memory/$memo")"
  echo "./position(2) $(sum "$memory/position")"
  echo "./mine.txt $(sum "$memory/mine.txt")"
} | sort > "$dir/memory-after.txt"
{ echo "memory:"; cat "$dir/memory-after.txt"; echo "card:"; } > "$dir/after.txt"
grep -q "^./${memo%.vkp}(2).vkp " "$dir/after.txt" && grep -q '^./guidepoint [0-9]* [1-9]' "$dir/after.txt" ||
  fail "the expected state is not what this test means: $(cat "$dir/after.txt")"

# Which of the two states the device is in: the settings in force (as velko-config printed them,
# else read now) must agree with it.
check() { # WHAT [STORAGE]
  { echo "memory:"; files "$memory"; echo "card:"; files "$card"; } > "$dir/now.txt"
  storage=${2:-$(inforce)}
  if cmp -s "$dir/now.txt" "$dir/before.txt"; then
    [ "$storage" = 1 ] || fail "$1: the files are on the card, the settings name storage $storage"
    echo before
  elif cmp -s "$dir/now.txt" "$dir/after.txt"; then
    [ "$storage" = 0 ] || fail "$1: the files are in the memory, the settings name storage $storage"
    echo after
  else
    fail "$1: the user's files are neither as before nor as after (storage $storage): $(diff "$dir/before.txt" "$dir/now.txt" | head -8)"
  fi
}
# Right after a stop the files may lie in both folders, under their names or set aside: none is
# lost, every one of the bytes the user had is in one of them.
intact() { # WHAT
  { files "$memory"; files "$card"; } | awk '{ print $2, $3 }' | sort > "$dir/held.txt"
  # (An empty file holds nothing: one that gave way to a file of its name is not kept.)
  sed -n 's/^\.\/[^ ]* //p' "$dir/before.txt" | grep -v '^0 ' | sort | while read -r sum; do
    grep -qxF "$sum" "$dir/held.txt" || { echo "$1: lost, a file of size and sum $sum"; exit 1; }
  done
}
# The next start: a switch cut short is settled; then nothing is left over from it.
restart() { # WHAT ROOT
  # A change of a setting no part of the system reads; the settings after it are printed.
  "$config" --root "$2" --set 199=0 > "$dir/next.txt" 2> "$dir/err.txt" || fail "$1: the next start: exit $?"
  state=$(check "$1, then the next start" "$(sed -n 's/^setting.current_storage=//p' "$dir/next.txt")") || { echo "$state"; exit 1; }
  for f in "$memory/StorageChange.txt" "$card/StorageChange.txt"; do [ ! -e "$f" ] || fail "$1: the next start left $f"; done
  leftovers=$(find "$dev/My Documents" "$dev/Storage Card" -name '*.new' -o -name '.velko-copy-*' | head -3)
  [ -z "$leftovers" ] || fail "$1: files a killed writer left: $leftovers"
  echo "$state"
}

# The root named the three other ways (the relative one from $dir).
ln -s dev "$dir/link"
mkdir "$dir/sub"
roots="dev $dir/link $dir/sub/../dev"

# A whole run, and how many of each change it makes.
cd "$dir" || fail "cd"
traced "$dir/trace.txt" -e trace="$(echo $changes | tr ' ' ,)" "$config" --root "$dev" --set current_storage=0 > "$dir/out.txt" 2> "$dir/err.txt" ||
  fail "the whole switch: exit $?"
grep -qx saved=1 "$dir/out.txt" || fail "the whole switch: $(cat "$dir/out.txt" | head -3)"
[ "$(check "the whole switch")" = after ] || fail "the whole switch did not leave the files in the memory"
grep -qxF "displaced=$memory/${memo%.vkp}(2).vkp" "$dir/out.txt" || fail "the memo kept beside is not said: $(grep displaced "$dir/out.txt")"
grep -qxF "displaced=$memory/position(2)" "$dir/out.txt" || fail "the points kept beside are not said"
[ "$(grep -c '^displaced=' "$dir/out.txt")" = 2 ] || fail "displaced: $(grep displaced "$dir/out.txt")"
counts=$(sed -n 's/^[0-9]* *\([a-z0-9]*\)(.*/\1/p' "$dir/trace.txt" | sort | uniq -c | awk '{ print $2 "=" $1 }')
total=0
for c in $counts; do total=$((total + ${c#*=})); done
[ "$total" -gt 20 ] || fail "a switch that makes only $total changes: $counts"
echo "a switch makes $total changes:" $counts


# Killed before each change; then the next start (ROOTS: the spellings of the root to run with).
# The other ways of naming the root at each change of a name (the writes and flushes between them
# touch only new files beside their names).
killsweep() { # ROOTS
  befores=0 afters=0 runs=0
  for root in $1; do
    for c in $counts; do
      call=${c%=*}
      case "$root:$call" in
      "$dev":*) ;;
      *:write | *:pwrite64 | *:fsync | *:fdatasync | *:ftruncate) continue ;;
      esac
      n=1
      while [ "$n" -le "${c#*=}" ]; do
        fresh
        traced /dev/null -e trace="$call" -e inject="$call:signal=SIGKILL:when=$n" "$config" --root "$root" --set current_storage=0 > "$dir/out.txt" 2> "$dir/err.txt"
        what="killed at $call #$n (root $root)"
        lost=$(intact "$what") || fail "$lost"
        state=$(restart "$what" "$root") || { echo "$state"; exit 1; }
        [ "$state" = before ] && befores=$((befores + 1)) || afters=$((afters + 1))
        runs=$((runs + 1))
        n=$((n + 1))
      done
    done
  done
  [ "$befores" -gt 0 ] && [ "$afters" -gt 0 ] || fail "the kills left only one state ($befores before, $afters after)"
  echo "killed at each of $total changes, the root named as $1: $befores undone, $afters finished ($runs kills)"
}

kills() {
  killsweep "$dev"

  # velko's own start settles a switch cut short: before the settings are written (undone) and after
  # (finished), and tells the user.
  for kill in "renameat2:2" "unlink:$(echo "$counts" | tr ' ' '\n' | sed -n 's/^unlink=//p')"; do
    fresh
    traced /dev/null -e trace="${kill%:*}" -e inject="${kill%:*}:signal=SIGKILL:when=${kill#*:}" "$config" --root "$dev" --set current_storage=0 > /dev/null 2>&1
    [ -e "$memory/StorageChange.txt" ] || [ -e "$card/StorageChange.txt" ] || fail "killed at ${kill}: nothing to settle"
    rm -rf "$dir/out"
    # The notice of the settled switch is answered as the start shows it.
  printf 'answer ok\nwait 500\ntap 144 249\nwait 200\nquit\n' > "$dir/start.script"
    "$velko" --root "$dev" --headless "$dir/start.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
      fail "velko's start after a kill at $kill: exit $?"
    state=$(check "velko's start after a kill at $kill") || { echo "$state"; exit 1; }
    [ ! -e "$memory/StorageChange.txt" ] && [ ! -e "$card/StorageChange.txt" ] || fail "velko's start after a kill at $kill: the record stays"
    grep -qF "정보 저장 위치 변경이 중간에 멈추" "$dir/out/msgbox.log" || fail "velko's start does not say it settled the switch"
  done

  # The card's emptied folder that cannot go (a mount point): the switch is made all the same.
  fresh
  traced /dev/null -e trace=rmdir -e inject=rmdir:error=EBUSY "$config" --root "$dev" --set current_storage=0 > "$dir/out.txt" 2> "$dir/err.txt" ||
    fail "a busy card folder failed the switch: $(cat "$dir/err.txt")"
  grep -qx saved=1 "$dir/out.txt" || fail "a busy card folder: not saved"
  [ -z "$(cat "$dir/err.txt")" ] || fail "a busy card folder: said $(cat "$dir/err.txt")"
  [ "$(check "a busy card folder")" = after ] || fail "a busy card folder: not switched"
}

failures() {
  # Failing at each change instead: undone and the cause said, or (a failure after the switch took
  # effect) finished, at once or by the next start.
  errors=0
  for c in $counts; do
    call=${c%=*}
    error=EIO
    [ "$call" = write ] && error=ENOSPC
    reason=$([ "$error" = EIO ] && echo "Input/output error" || echo "No space left on device")
    n=1
    while [ "$n" -le "${c#*=}" ]; do
      fresh
      what="$call #$n failing with $error"
      # Standard output is not read: a write there may be the one that fails.
      traced /dev/null -e trace="$call" -e inject="$call:error=$error:when=$n" "$config" --root "$dev" --set current_storage=0 > /dev/null 2> "$dir/err.txt"
      code=$?
      # A write of the sanitized build's own checks, before the program starts: not one of its.
      if grep -q "SanitizerTool: CHECK failed" "$dir/err.txt"; then
        n=$((n + 1))
        continue
      fi
      lost=$(intact "$what") || fail "$lost"
      undone=
      grep -qF "they are back where they were" "$dir/err.txt" && undone=1
      # Every failure that stops the switch says its own cause; one it gets past says nothing (a
      # write of what it prints that fails is said as every program says it: a buffered line that
      # could not be written keeps no reason, so the reason may be a general one).
      grep -qF "standard output could not be written: " "$dir/err.txt" && code=0
      [ "$code" = 0 ] || grep -qF "($reason)" "$dir/err.txt" || fail "$what: exit $code, the cause not said: $(cat "$dir/err.txt")"
      [ "$code" = 0 ] || [ -n "$undone" ] || grep -qF "until the next start" "$dir/err.txt" ||
        fail "$what: exit $code, neither undone nor left for the next start: $(cat "$dir/err.txt")"
      state=$(restart "$what" "$dev") || { echo "$state"; exit 1; }
      if [ -n "$undone" ]; then
        [ "$state" = before ] || fail "$what: said to be undone, but the files are in the memory"
        errors=$((errors + 1))
      elif [ "$code" = 0 ]; then
        [ "$state" = after ] || fail "$what: exit 0, but the files are back on the card"
      fi
      n=$((n + 1))
    done
  done
  [ "$errors" -gt 0 ] || fail "no failure undid the switch"
  echo "failing at each of $total changes: $errors undone with their cause said"

  if [ "$mode" = fat ]; then
    # A full card refuses the switch back: undone, and the cause said.
    fresh
    "$config" --root "$dev" --set current_storage=0 > /dev/null 2>&1 || fail "switch to the memory"
    dd if=/dev/zero of="$card/fill" bs=64k 2> /dev/null
    # The cause as the card's file system gives it for a write that finds no room (fusefat says
    # EPERM where a kernel FAT says ENOSPC).
    full=$(python3 -c 'import os, sys
try:
    with open(sys.argv[1], "wb") as f:
        f.write(bytes(70000))
        f.flush()
        os.fsync(f.fileno())
except OSError as e:
    print(e.strerror)
if os.path.exists(sys.argv[1]):
    os.unlink(sys.argv[1])' "$card/probe")
    [ -n "$full" ] || fail "the filled card still takes a write"
    files "$memory" > "$dir/memory.txt"
    "$config" --root "$dev" --set current_storage=1 > "$dir/out.txt" 2> "$dir/err.txt"
    [ $? = 1 ] || fail "a full card took the switch"
    grep -qF "($full)" "$dir/err.txt" || fail "a full card: the cause ($full) is not said: $(cat "$dir/err.txt")"
    files "$memory" | cmp -s - "$dir/memory.txt" || fail "a full card: the memory's files changed"
    [ "$(inforce)" = 0 ] || fail "a full card: the storage in use changed"
  fi
}

case "$part" in
kills) kills && echo "storage switches killed at every step are whole or undone at the next start ($mode)" ;;
roots) killsweep "$roots" && echo "storage switches killed at every change of a name, the root named three other ways, are whole or undone ($mode)" ;;
failures) failures && echo "storage switches failing at every step are whole or undone ($mode)" ;;
*) fail "no part $part (kills, roots or failures)" ;;
esac
