#!/bin/sh
# Bench-only packages: the converters Mivora is measured against, and nothing the build needs.
# The program itself is set up by scripts/setup.sh; these are never linked or shipped.
set -e
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    imagemagick graphicsmagick libvips-tools \
    libjpeg62-turbo-dev libpng-dev time gcc make
