#!/usr/bin/env bash
# Installs the Debian packages that the sets named need, only those that are missing: where every
# one is installed it asks apt-get for nothing and needs no root.
#
#   install-deps.sh [SET...]    SET: build (the default), test, bench, fuzz, format; all: every set
#
# Each make target asks for the sets it uses (the Makefile says which). VELKO_SKIP_DEPS=1 (or yes,
# true, on) skips the step, for packages installed another way; 0, no, false, off or empty run it,
# and any other value is refused. Installing needs root: run as root it calls apt-get, else through
# sudo; where there is no sudo (or the install fails) it names the one command to run as root and
# exits 1. Where another program holds the package manager's lock it waits, VELKO_DEPS_LOCK_WAIT
# seconds at most (600 unless set). On a system without dpkg (not Debian) it names the packages and
# leaves them to the user.
set -euo pipefail

# The release build and make run: compilers, build tools, the libraries with their headers, the
# Korean font the program draws with and the voice that speaks the sample device's prompts.
build=(cmake ninja-build g++ pkg-config ccache python3 libpng-dev zlib1g-dev libfreetype-dev libfontconfig-dev
       libsdl2-dev libx11-dev libcli11-dev libbenchmark-dev fonts-nanum espeak-ng)
# The tests: GoogleTest, GNU time (peak memory), the X server and tools of the window tests, and
# what makes and mounts the FAT card images.
test=(libgtest-dev libgmock-dev time xvfb xdotool x11-apps dosfstools fusefat)
# make bench: GNU time for the programs' peak memory, sqlite3 for the search comparison.
bench=(time sqlite3)
# make fuzz: clang, and its libFuzzer and sanitizer runtimes (libclang-rt-dev, the runtimes of the
# clang that the clang package is), which clang's packages only recommend, so an install without
# recommends leaves a clang that cannot link a fuzz target.
fuzz=(clang libclang-rt-dev)
format=(clang-format)

skip=${VELKO_SKIP_DEPS:-}
case "${skip,,}" in
  1 | yes | true | on)
    echo "deps: skipped (VELKO_SKIP_DEPS=$skip)"
    exit 0
    ;;
  0 | no | false | off | "") ;;
  *)
    echo "deps: VELKO_SKIP_DEPS=$skip is neither 1 (skip this step) nor 0 (run it)" >&2
    exit 2
    ;;
esac

# How long apt-get waits for another program's lock on the package manager (below).
wait=${VELKO_DEPS_LOCK_WAIT:-600}
case $wait in
  "" | *[!0-9]*)
    echo "deps: VELKO_DEPS_LOCK_WAIT=$wait is not a number of seconds" >&2
    exit 2
    ;;
esac

[ $# -gt 0 ] || set -- build
packages=()
for set in "$@"; do
  case $set in
    build) named=("${build[@]}") ;;
    test) named=("${test[@]}") ;;
    bench) named=("${bench[@]}") ;;
    fuzz) named=("${fuzz[@]}") ;;
    format) named=("${format[@]}") ;;
    all) named=("${build[@]}" "${test[@]}" "${bench[@]}" "${fuzz[@]}" "${format[@]}") ;;
    *)
      echo "deps: no package set $set (build, test, bench, fuzz, format or all)" >&2
      exit 2
      ;;
  esac
  for p in "${named[@]}"; do
    case " ${packages[*]} " in
      *" $p "*) ;;
      *) packages+=("$p") ;;
    esac
  done
done

if ! command -v dpkg-query > /dev/null; then
  echo "deps: no dpkg here (not Debian), so the packages are not checked; this needs what these" \
    "Debian packages hold: ${packages[*]} (VELKO_SKIP_DEPS=1 skips this step)"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -gt 0 ] || exit 0

command="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
# Said where the packages cannot be installed from here: what to run as root, or how to go on
# without this step.
refuse() {
  echo "deps: $1; as root, run:" >&2
  echo "  $command" >&2
  echo "deps: then run make again, or set VELKO_SKIP_DEPS=1 (make ... VELKO_SKIP_DEPS=1) to skip this" \
    "step where these packages were installed another way" >&2
  exit 1
}
echo "deps: Debian packages missing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo > /dev/null || refuse "installing them needs root, and there is no sudo here"
  sudo=(sudo)
fi
# apt-get shows what it fetches, unpacks and sets up as it goes: on a fresh machine this takes
# minutes. Just after a machine starts, its own upgrades often hold the package manager's locks for
# minutes: rather than failing at once, this waits for each, VELKO_DEPS_LOCK_WAIT seconds at most
# (600 unless set). apt-get install waits for the dpkg lock itself (DPkg::Lock::Timeout); apt-get
# update does not wait for the package lists' lock, so it is tried again while that is what stops
# it (its words read in English for that).
deadline=$((SECONDS + wait))
said=$(mktemp)
trap 'rm -f "$said"' EXIT
echo "deps: where another program holds the package manager's locks, this waits up to $wait s for each"
echo "apt-get update: reading the package lists"
until { "${sudo[@]}" env LC_ALL=C.UTF-8 apt-get -o "DPkg::Lock::Timeout=$wait" update 2>&1 1>&3 |
  tee "$said" >&2; } 3>&1; do
  grep -q "Could not get lock" "$said" || refuse "apt-get update failed"
  [ $SECONDS -lt $deadline ] || refuse "another program held the package lists' lock for $wait s"
  echo "deps: another program holds the package lists' lock; trying again (for up to $((deadline - SECONDS)) s more)"
  sleep $((deadline - SECONDS < 5 ? deadline - SECONDS : 5))
done
echo "apt-get install: the packages and what they need"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$wait" install -y \
  --no-install-recommends "${missing[@]}" || refuse "apt-get install failed"
echo "installed: ${missing[*]}"
