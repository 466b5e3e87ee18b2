#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Mivora needs.
# Safe to run again: apt skips what is already there.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6opengl6-dev libgl-dev
  libjpeg62-turbo-dev libtiff-dev libgif-dev libexif-dev libimagequant-dev libpng-dev
  libheif-dev libwebp-dev liblcms2-dev
  libheif-examples webp liblcms2-utils libimage-exiftool-perl
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk
  xvfb xauth imagemagick
  clang libclang-rt-14-dev
  time
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
