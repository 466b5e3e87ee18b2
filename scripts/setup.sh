#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Mivora needs.
# Safe to run again: apt skips what is already there.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6opengl6-dev libgl-dev
  qt6-tools-dev qt6-l10n-tools
  libjpeg62-turbo-dev libtiff-dev libgif-dev libexif-dev libimagequant-dev libpng-dev
  libheif-dev libwebp-dev liblcms2-dev libjxl-dev libraw-dev
  libheif-examples webp liblcms2-utils libimage-exiftool-perl libjxl-tools libraw-bin
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-noto-cjk
  xvfb xauth imagemagick openbox
  clang clang-format libclang-rt-14-dev
  time
)
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
. "$here/root_lib.sh"
install_missing Mivora "${PKGS[@]}"
