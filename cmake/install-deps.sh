#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing: where
# every one is installed it asks apt-get for nothing and needs no root. VELKO_SKIP_DEPS=1 skips the
# step (the packages, or what stands for them, were installed another way); on a system without
# dpkg (not Debian) it names the packages and leaves them to the user.
set -euo pipefail
packages=(cmake ninja-build g++ clang clang-format pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libpng-dev zlib1g-dev libfreetype-dev libfontconfig-dev fonts-nanum libsdl2-dev ccache espeak-ng python3 time
          xvfb xdotool x11-apps libcli11-dev sqlite3 dosfstools fusefat libx11-dev)
if [ "${VELKO_SKIP_DEPS:-0}" != 0 ]; then
  echo "deps: skipped (VELKO_SKIP_DEPS=$VELKO_SKIP_DEPS)"
  exit 0
fi
if ! command -v dpkg-query > /dev/null; then
  echo "deps: no dpkg here (not Debian), so the packages are not checked; the build needs what these" \
    "Debian packages hold: ${packages[*]} (VELKO_SKIP_DEPS=1 skips this step)"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  # apt-get shows what it fetches, unpacks and sets up as it goes: on a fresh machine this takes
  # minutes.
  echo "installing ${#missing[@]} Debian packages: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "apt-get update: reading the package lists"
  $sudo apt-get update
  echo "apt-get install: the packages and what they need"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  echo "installed: ${missing[*]}"
fi
