#!/usr/bin/env bash
# device-copy.sh SAMPLE WORK: makes WORK the user's working copy of the sample device SAMPLE. The
# first time it is a copy of SAMPLE; when SAMPLE has been built again since, WORK takes the new
# sample but keeps the user's own files from before (recent destinations, registered and
# safe-driving points, settings, saved routes, the stored map position, the registry), so that a
# rebuild never replaces what the user saved.
set -euo pipefail
sample=${1:?sample device}
work=${2:?working copy}
[ -f "$sample/device.ini" ] || { echo "device-copy: no sample device in $sample" >&2; exit 2; }
# A sample whose build did not finish (velko-mkdevice marks the root until its end) is no device:
# the working copy stays as it is.
if [ -e "$sample/device.unfinished" ]; then
  echo "device-copy: the sample device in $sample is not whole: its build did not finish (velko-mkdevice --out $sample finishes it)" >&2
  exit 2
fi
# What the navigator writes on a device: the user folders of the handheld's memory and of the
# storage cards, the flash disk, the object stores and the registry.
user_paths=("My Documents" "Flash Disk" "objectstore" "registry.reg")
while IFS= read -r line; do
  case "$line" in card=*) user_paths+=("${line#card=}/VelkoData") ;; esac
done < "$sample/device.ini"
[ -d "$sample/Storage Card" ] && user_paths+=("Storage Card/VelkoData")
new="$work.new"
old="$work.old"
# An earlier run cut short between its two moves left the user's copy as WORK.old and no WORK:
# that copy is the user's, and it becomes WORK again before anything is removed.
if [ ! -e "$work" ] && [ -d "$old" ]; then
  mv "$old" "$work"
  echo "device-copy: $work put back from $old, where an earlier run that was cut short left it"
fi
stamp="$work/.sample-stamp"
if [ -f "$stamp" ] && [ ! "$sample/device.ini" -nt "$stamp" ]; then exit 0; fi
rm -rf "$new" "$old"
cp -r "$sample" "$new"
kept=0
if [ -d "$work" ]; then
  for p in "${user_paths[@]}"; do
    [ -e "$work/$p" ] || continue
    rm -rf "${new:?}/$p"
    mkdir -p "$(dirname "$new/$p")"
    cp -a "$work/$p" "$new/$p"
    kept=$((kept + 1))
  done
  mv "$work" "$old"
fi
mv "$new" "$work"
touch "$stamp"
rm -rf "$old"
if [ "$kept" -gt 0 ]; then
  echo "device-copy: $work is up to date with $sample (the user's files kept)"
else
  echo "device-copy: $work is a new copy of $sample"
fi
