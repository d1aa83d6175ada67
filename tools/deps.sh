#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs,
# only those that are missing; with "package", what building and checking the .deb
# needs. Uses apt-get as root, sudo otherwise.
set -euo pipefail

packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev)
if [ "${1:-}" = test ]; then
  packages+=(libgtest-dev nlohmann-json3-dev xvfb xdotool x11-utils imagemagick python3 clang clang-format clang-tidy cppcheck)
fi
if [ "${1:-}" = package ]; then
  packages+=(dpkg-dev file desktop-file-utils appstream man-db xvfb)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
else
  apt=(sudo apt-get)
fi
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
