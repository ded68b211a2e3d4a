#!/usr/bin/env bash
# Installs every Debian package that building, testing and the tools need.
# `bash scripts/install-deps.sh windows` adds what the Windows cross build and its tests under Wine
# need: MinGW-w64 (posix threads), its pkg-config wrapper, Wine and the GoogleTest sources.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  juce-modules-source
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  libpng-dev libjpeg-dev zlib1g-dev
  libfreetype-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
  libmysofa1 libmysofa-dev
  clang-14 libclang-rt-14-dev
  xvfb xdotool imagemagick
  fonts-inter fonts-dejavu-core
  python3 python3-fonttools python3-numpy
  locales
)

for leg in "$@"; do
  case "$leg" in
    windows) packages+=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 googletest) ;;
    *) echo "install-deps.sh: unknown argument '$leg' (known: windows)" >&2; exit 2 ;;
  esac
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale for the tests that check number formatting independent of the user's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
