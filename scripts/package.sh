#!/usr/bin/env bash
# Builds the Debian package (build-package/mivora_<version>_<arch>.deb) with CPack and checks it
# with lintian and appstreamcli. Installs the packaging tools it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
. scripts/root_lib.sh
install_missing "Packaging Mivora" dpkg-dev file lintian appstream

BUILD_DIR=${BUILD_DIR:-build-package}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  # Debian's hardening and optimisation flags, as a Debian build would use them.
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" # CMake does not read CPPFLAGS
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIVORA_TESTS=OFF
fi
cmake --build "$BUILD_DIR" -j "${JOBS:-2}"
rm -f "$BUILD_DIR"/mivora_*.deb
(cd "$BUILD_DIR" && cpack -G DEB)
deb=$(ls "$BUILD_DIR"/mivora_*.deb)

echo "== contents of $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

echo "== appstreamcli validate"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$deb" "$tmp"
appstreamcli validate --no-net "$tmp"/usr/share/metainfo/*.metainfo.xml

echo "== lintian"
# Errors fail the script; warnings are printed and explained in docs/PACKAGING.md.
lintian --fail-on error --display-info "$deb"
echo "Package: $deb"
