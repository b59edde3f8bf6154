# Sourced by the storage tests (the caller sets shared, the sample device; dir, its scratch folder;
# and fail): dev, the device they change, its two storage folders card and memory, and fresh (or
# copy_device, for a test whose fresh does more), which makes dev anew: the sample's map data and
# program linked, the user's folders and the files of the root (device.ini, the registry) copied,
# so that nothing a test writes there reaches the sample the other tests share; the card in use.
dev=$dir/dev
card="$dev/Storage Card/VelkoData"
memory="$dev/My Documents/VelkoData"
copy_device() {
  rm -rf "$dev"
  cp -rs "$shared" "$dev" && rm -rf "$dev/My Documents" "$card" && cp -R "$shared/My Documents" "$dev/" &&
    cp -R "$shared/Storage Card/VelkoData" "$card" || fail "copy the sample device"
  for f in "$shared"/*; do
    [ -f "$f" ] || continue
    cp --remove-destination "$f" "$dev/${f##*/}" || fail "copy ${f##*/}"
  done
}
fresh() { copy_device; }
