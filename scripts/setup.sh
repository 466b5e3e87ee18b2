#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Mivora needs.
# Safe to run again: apt skips what is already there.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6opengl6-dev libgl-dev
  qt6-tools-dev qt6-l10n-tools
  libjpeg62-turbo-dev libtiff-dev libgif-dev libexif-dev libimagequant-dev libpng-dev
  libheif-dev libwebp-dev liblcms2-dev
  libheif-examples webp liblcms2-utils libimage-exiftool-perl
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk
  xvfb xauth imagemagick openbox
  clang clang-format libclang-rt-14-dev
  time
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Mivora needs these Debian packages, and installing them needs root:" >&2
      echo "  ${missing[*]}" >&2
      echo "Run as root (for example: su -c 'apt-get update && apt-get install -y ${missing[*]}')," >&2
      echo "then run this command again." >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
