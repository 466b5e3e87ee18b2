#!/usr/bin/env bash
# Cross-builds Mivora for 64-bit Windows on Debian with mingw-w64 and packs the portable zip
# dist/Mivora-<version>-win64.zip and the installer dist/Mivora-<version>-setup.exe beside it.
#
#   scripts/windows/build.sh [step...]     steps: deps qt libs formats mivora zip installer
#                                          (default: all; deps is qt, libs and formats)
#
# Qt base and every library are built once from Debian's source packages (apt-get source; needs a
# deb-src line) into a cache outside the repository, kept between runs:
#   MIVORA_WIN_CACHE (default ~/.cache/mivora-win64)   src/ sources, build/ trees, qt/ and prefix/
#   installs, stamps/ one file per finished library. Delete a stamp to rebuild that library.
# JOBS (default 2) is the parallelism; the builds run under nice -n ${NICE:-5}.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CACHE=${MIVORA_WIN_CACHE:-$HOME/.cache/mivora-win64}
SRC=$CACHE/src
BLD=$CACHE/build
PREFIX=$CACHE/prefix
QT=$CACHE/qt
STAMPS=$CACHE/stamps
JOBS=${JOBS:-2}
TRIPLE=x86_64-w64-mingw32
# The toolchain file is copied into the cache: the build trees there name it, and they outlive
# the checkout that made them.
TOOLCHAIN=$CACHE/mingw-w64.cmake
BUILD_DIR=${WIN_BUILD_DIR:-$ROOT/build-win64}
export MIVORA_WIN_PREFIX=$PREFIX
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig
export PKG_CONFIG_PATH=
export PKG_CONFIG_SYSROOT_DIR=
mkdir -p "$SRC" "$BLD" "$PREFIX" "$STAMPS"
cmp -s "$ROOT/scripts/windows/mingw-w64.cmake" "$TOOLCHAIN" || cp "$ROOT/scripts/windows/mingw-w64.cmake" "$TOOLCHAIN"

say() { printf '[%(%H:%M:%S)T] %s\n' -1 "$*"; }
run() { nice -n "${NICE:-5}" "$@"; }

# Unpacks Debian's source package $1 into $SRC/$1 and applies its patches except those named
# after it (Qt's cross.patch is for Debian's own cross builds and breaks this one). The newest
# version the archive lists comes first; when the mirror no longer serves it, the one before.
fetch() {
  local pkg=$1; shift
  [ -d "$SRC/$pkg" ] && return 0
  say "fetching $pkg"
  mkdir -p "$SRC/dl"
  local v got=
  for v in $(apt-cache showsrc "$pkg" | awk '/^Version:/{print $2}' | sort -u | sort -r -V); do
    if (cd "$SRC/dl" && apt-get source -qq --download-only "$pkg=$v" >/dev/null 2>&1); then
      got=$v; break
    fi
  done
  # Some versions are listed by one archive (the security one) but served by another: then the
  # suite's own version.
  if [ -z "$got" ]; then
    local suite
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    if (cd "$SRC/dl" && apt-get source -qq --download-only "$pkg/$suite" >/dev/null 2>&1); then
      got=$(cd "$SRC/dl" && ls -t "${pkg}"_*.dsc | head -1 | sed "s/^${pkg}_//; s/\.dsc\$//")
    fi
  fi
  [ -n "$got" ] || { echo "cannot fetch the sources of $pkg (deb-src line missing?)" >&2; exit 1; }
  rm -rf "$SRC/$pkg.tmp"
  dpkg-source -q --skip-patches -x "$SRC/dl/${pkg}_${got#*:}.dsc" "$SRC/$pkg.tmp" >/dev/null
  local series=$SRC/$pkg.tmp/debian/patches/series
  if [ -f "$series" ]; then
    local p
    while read -r p _; do
      case "$p" in ''|'#'*) continue ;; esac
      local skip=
      for s in "$@"; do [ "$p" = "$s" ] && skip=1; done
      [ -n "$skip" ] && { say "  not applying $p"; continue; }
      patch -s -p1 -d "$SRC/$pkg.tmp" <"$SRC/$pkg.tmp/debian/patches/$p"
    done <"$series"
  fi
  echo "$got" >"$SRC/$pkg.tmp/.debian-version"
  mv "$SRC/$pkg.tmp" "$SRC/$pkg"
  say "  $pkg $got"
}

done_() { [ -f "$STAMPS/$1" ]; }
stamp() { touch "$STAMPS/$1"; say "built $1"; }

cmake_lib() { # name source-dir [cmake options...]
  local name=$1 dir=$2; shift 2
  rm -rf "$BLD/$name"
  run cmake -S "$dir" -B "$BLD/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=ON "$@" >"$BLD/$name.configure.log"
  run cmake --build "$BLD/$name" -j"$JOBS" >"$BLD/$name.build.log"
  cmake --install "$BLD/$name" >"$BLD/$name.install.log"
}

cc_dll() { # name dll import-library sources...: a DLL straight from C files
  local name=$1 dll=$2 implib=$3; shift 3
  rm -rf "$BLD/$name" && mkdir -p "$BLD/$name" "$PREFIX/bin" "$PREFIX/lib/pkgconfig" "$PREFIX/include"
  run $TRIPLE-gcc-posix -O2 -shared -o "$BLD/$name/$dll" "$@" -Wl,--out-implib,"$BLD/$name/$implib" \
    >"$BLD/$name.build.log" 2>&1
  install -m755 "$BLD/$name/$dll" "$PREFIX/bin/"
  install -m644 "$BLD/$name/$implib" "$PREFIX/lib/"
}

meson_lib() { # name source-dir [meson options...]
  local name=$1 dir=$2; shift 2
  rm -rf "$BLD/$name"
  run meson setup "$BLD/$name" "$dir" --cross-file "$ROOT/scripts/windows/mingw-w64-meson.ini" \
    --prefix="$PREFIX" --libdir=lib --buildtype=release --default-library=shared "$@" \
    >"$BLD/$name.configure.log"
  run ninja -C "$BLD/$name" -j"$JOBS" >"$BLD/$name.build.log"
  ninja -C "$BLD/$name" install >"$BLD/$name.install.log"
}

auto_lib() { # name source-dir [configure options...]
  local name=$1 dir=$2; shift 2
  rm -rf "$BLD/$name" && mkdir -p "$BLD/$name"
  (cd "$BLD/$name" && run "$dir/configure" --host=$TRIPLE --prefix="$PREFIX" \
    --enable-shared --disable-static CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib" "$@" \
    >"$BLD/$name.configure.log" && run make -j"$JOBS" >"$BLD/$name.build.log" \
    && make install >"$BLD/$name.install.log")
}

build_qt() {
  done_ qt6-base && return 0
  fetch qt6-base cross.patch
  say "building Qt base (about an hour on two busy cores)"
  # Only what Mivora uses: Core, Gui, Widgets and the Windows platform plugin. The Wintab header
  # is not in Debian's sources, hence no tablet events. direct2d stays on: the platform plugin
  # links the DirectWrite font database it brings. A build cut short resumes where it stopped.
  if [ ! -f "$BLD/qt6-base/build.ninja" ]; then
    run cmake -S "$SRC/qt6-base" -B "$BLD/qt6-base" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$QT" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
      -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON \
      -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF \
      -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF \
      -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF \
      -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
      -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
      -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=ON \
      >"$BLD/qt6-base.configure.log"
  fi
  # The plugins the zip ships, not every one Qt offers (the Direct2D and minimal platforms and
  # the JPEG image plugin with its own libjpeg would add a sixth to the build).
  local shipped=(Widgets EntryPointImplementation QWindowsIntegrationPlugin QOffscreenIntegrationPlugin
    QWindowsVistaStylePlugin QGifPlugin QICOPlugin)
  run cmake --build "$BLD/qt6-base" -j"$JOBS" --target "${shipped[@]}" >>"$BLD/qt6-base.build.log"
  # Installing wants every target's file: the ones not built get a stand-in, removed afterwards.
  local missing=() tries
  for tries in $(seq 30); do
    if cmake --install "$BLD/qt6-base" >"$BLD/qt6-base.install.log" 2>&1; then break; fi
    local f
    f=$(tr -d '\n' <"$BLD/qt6-base.install.log" | grep -o 'INSTALL cannot find *"[^"]*"' | head -1 | cut -d'"' -f2)
    [ -n "$f" ] && [ ! -e "$f" ] || { tail -20 "$BLD/qt6-base.install.log"; exit 1; }
    mkdir -p "$(dirname "$f")" && : >"$f" && missing+=("$f")
  done
  # ... and so do the CMake packages that name them (CMake checks their files exist).
  local c
  for f in "${missing[@]}"; do
    rm -f "$f" "$QT/${f#"$BLD/qt6-base/"}"
    say "  not built: ${f#"$BLD/qt6-base/"}"
    for c in $(grep -rl --include='*.cmake' "/$(basename "$f")\"" "$QT/lib/cmake"); do
      local pkg; pkg=$(basename "$c" | sed 's/\(Targets\|VersionlessTargets\)-.*//')
      rm -f "$(dirname "$c")/$pkg"*.cmake
    done
  done
  stamp qt6-base
}

# Plain libraries, each built once (a stamp in $STAMPS); order follows their dependencies.
build_libs() {
  local off=(-DBUILD_TESTING=OFF)
  if ! done_ zlib; then
    # Debian's zlib sources lack the win32 folder its build files want: compiled here.
    fetch zlib
    local z=$SRC/zlib
    [ -f "$z/zconf.h" ] || cp "$z/zconf.h.in" "$z/zconf.h"
    cc_dll zlib zlib1.dll libz.dll.a "$z"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
    install -m644 "$z/zlib.h" "$z/zconf.h" "$PREFIX/include/"
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\nName: zlib\nDescription: zlib\nVersion: 1.2.13\nLibs: -L${libdir} -lz\nCflags: -I${includedir}\n' \
      "$PREFIX" >"$PREFIX/lib/pkgconfig/zlib.pc"
    stamp zlib
  fi
  if ! done_ libpng; then
    fetch libpng1.6
    cmake_lib libpng "$SRC/libpng1.6" -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
      -DPNG_HARDWARE_OPTIMIZATIONS=ON "${off[@]}"
    stamp libpng
  fi
  if ! done_ libjpeg-turbo; then
    fetch libjpeg-turbo
    cmake_lib libjpeg-turbo "$SRC/libjpeg-turbo" -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF \
      -DWITH_SIMD=ON -DCMAKE_ASM_NASM_COMPILER=nasm
    stamp libjpeg-turbo
  fi
  if ! done_ tiff; then
    fetch tiff
    cmake_lib tiff "$SRC/tiff" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
      -Djbig=OFF -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlerc=OFF -Dlibdeflate=OFF -Djpeg12=OFF \
      -Dcxx=OFF "${off[@]}"
    stamp tiff
  fi
  if ! done_ giflib; then
    # giflib's Makefile knows only Unix shared objects: its few files are compiled here.
    fetch giflib
    local g=$SRC/giflib
    cc_dll giflib libgif-7.dll libgif.dll.a "$g"/{dgif_lib,egif_lib,gifalloc,gif_err,gif_font,gif_hash,openbsd-reallocarray,quantize}.c
    install -m644 "$g/gif_lib.h" "$PREFIX/include/"
    stamp giflib
  fi
  if ! done_ libexif; then
    fetch libexif
    [ -x "$SRC/libexif/configure" ] || (cd "$SRC/libexif" && autoreconf -fi >/dev/null 2>&1)
    auto_lib libexif "$SRC/libexif" --disable-nls --disable-docs
    stamp libexif
  fi
  if ! done_ libimagequant; then
    # Its CMake file installs a Unix shared object only: compiled here.
    fetch libimagequant
    local q=$SRC/libimagequant
    cc_dll libimagequant libimagequant.dll libimagequant.dll.a -std=c99 -DNDEBUG -DUSE_SSE=1 \
      "$q"/{libimagequant,blur,mediancut,mempool,nearest,pam,kmeans}.c
    install -m644 "$q/libimagequant.h" "$PREFIX/include/"
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\nName: imagequant\nDescription: palette quantization\nVersion: %s\nLibs: -L${libdir} -limagequant\nCflags: -I${includedir}\n' \
      "$PREFIX" "$(cat "$q/version.txt")" >"$PREFIX/lib/pkgconfig/imagequant.pc"
    stamp libimagequant
  fi
  if ! done_ lcms2; then
    fetch lcms2
    auto_lib lcms2 "$SRC/lcms2" --without-jpeg --without-tiff --without-zlib
    stamp lcms2
  fi
  if ! done_ libwebp; then
    fetch libwebp
    cmake_lib libwebp "$SRC/libwebp" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
      -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF \
      -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF \
      -DWEBP_BUILD_EXTRAS=OFF -DWEBP_BUILD_LIBWEBPMUX=ON
    stamp libwebp
  fi
  if ! done_ libde265; then
    fetch libde265
    cmake_lib libde265 "$SRC/libde265" -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
    stamp libde265
  fi
  if ! done_ dav1d; then
    # AV1 decoding for AVIF, with its nasm SIMD (as Debian's own build).
    fetch dav1d
    meson_lib dav1d "$SRC/dav1d" -Denable_tools=false -Denable_tests=false -Denable_examples=false \
      -Denable_docs=false -Dbitdepths=8,16 -Denable_asm=true
    stamp dav1d
  fi
  if ! done_ aom; then
    # AV1 encoding for AVIF, with its nasm SIMD (AOM_TARGET_CPU x86_64, as on Linux, so the same
    # speed features run and the pictures match). Static, linked into libheif's DLL: aom's
    # shared build compiles every file twice. No decoder: dav1d decodes, as libheif prefers it.
    # GCC does not keep Windows' stack 32-byte aligned for AVX2 spills, so the assembler turns
    # aligned vector moves into unaligned ones (same speed on aligned data).
    fetch aom
    local unaligned=-Wa,-muse-unaligned-vector-move
    cmake_lib aom "$SRC/aom" -DBUILD_SHARED_LIBS=OFF -DAOM_TARGET_CPU=x86_64 -DENABLE_NASM=ON \
      -DCMAKE_C_FLAGS="$unaligned" -DCMAKE_CXX_FLAGS="$unaligned" \
      -DCONFIG_AV1_DECODER=0 -DENABLE_DOCS=OFF -DENABLE_EXAMPLES=OFF -DENABLE_TESTS=OFF \
      -DENABLE_TOOLS=OFF -DENABLE_TESTDATA=OFF -DCONFIG_RUNTIME_CPU_DETECT=1
    stamp aom
  fi
  # The stamp's name says AV1: a cache from the builds without it makes libheif again.
  if ! done_ libheif-av1; then
    # HEIC through libde265, AVIF through dav1d (decoding) and aom (encoding), all built in.
    fetch libheif
    cmake_lib libheif "$SRC/libheif" -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF -DWITH_X265=OFF \
      -DWITH_DAV1D=ON -DWITH_DAV1D_PLUGIN=OFF -DWITH_AOM_DECODER=OFF -DWITH_AOM_ENCODER=ON \
      -DWITH_AOM_ENCODER_PLUGIN=OFF -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF -DWITH_EXAMPLES=OFF \
      -DENABLE_PLUGIN_LOADING=OFF -DWITH_GDK_PIXBUF=OFF "${off[@]}"
    grep -q HAVE_DAV1D=1 "$BLD/libheif/build.ninja" && grep -q HAVE_AOM_ENCODER=1 "$BLD/libheif/build.ninja" \
      || { echo "libheif was configured without dav1d or aom" >&2; exit 1; }
    stamp libheif-av1
  fi
}

# The JPEG XL and camera RAW sources' libraries: brotli and highway for libjxl, then libjxl and
# LibRaw.
build_formats() {
  local off=(-DBUILD_TESTING=OFF)
  if ! done_ brotli; then
    fetch brotli
    cmake_lib brotli "$SRC/brotli" -DBROTLI_DISABLE_TESTS=ON "${off[@]}"
    stamp brotli
  fi
  if ! done_ highway; then
    fetch highway
    cmake_lib highway "$SRC/highway" -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF \
      -DHWY_ENABLE_CONTRIB=OFF -DHWY_SYSTEM_GTEST=ON "${off[@]}"
    stamp highway
  fi
  if ! done_ libjxl; then
    # Debian's sources leave out the bundled libraries: brotli and highway above, lcms2 for
    # colour (as Debian's own build), no tools, no JPEG transcoding helpers beyond the library.
    fetch jpeg-xl
    local unaligned=-Wa,-muse-unaligned-vector-move
    cmake_lib libjxl "$SRC/jpeg-xl" -DJPEGXL_FORCE_SYSTEM_BROTLI=ON -DJPEGXL_FORCE_SYSTEM_HWY=ON \
      -DJPEGXL_FORCE_SYSTEM_LCMS2=ON -DJPEGXL_ENABLE_SKCMS=OFF -DJPEGXL_ENABLE_TOOLS=OFF \
      -DJPEGXL_ENABLE_DOXYGEN=OFF -DJPEGXL_ENABLE_MANPAGES=OFF -DJPEGXL_ENABLE_BENCHMARK=OFF \
      -DJPEGXL_ENABLE_EXAMPLES=OFF -DJPEGXL_ENABLE_JNI=OFF -DJPEGXL_ENABLE_SJPEG=OFF \
      -DJPEGXL_ENABLE_OPENEXR=OFF -DJPEGXL_ENABLE_PLUGINS=OFF -DJPEGXL_ENABLE_FUZZERS=OFF \
      -DJPEGXL_ENABLE_TCMALLOC=OFF -DCMAKE_C_FLAGS="$unaligned" -DCMAKE_CXX_FLAGS="$unaligned" \
      "${off[@]}"
    stamp libjxl
  fi
  if ! done_ libraw; then
    fetch libraw
    [ -x "$SRC/libraw/configure" ] || (cd "$SRC/libraw" && autoreconf -fi >/dev/null 2>&1)
    auto_lib libraw "$SRC/libraw" --disable-examples --disable-openmp --disable-jasper \
      --enable-jpeg --enable-lcms --enable-zlib
    stamp libraw
  fi
}

build_mivora() {
  say "building Mivora"
  # Qt's own toolchain file puts its prefix among the find roots and loads ours; the host's Qt
  # tools (moc, rcc, lrelease) serve the Windows Qt.
  run cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$QT/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DMIVORA_TESTS=OFF -DMIVORA_WIN_PREFIX="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    $(command -v ccache >/dev/null && echo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) \
    >"$BLD/mivora.configure.log" 2>&1 \
    || { tail -30 "$BLD/mivora.configure.log"; exit 1; }
  run cmake --build "$BUILD_DIR" -j"$JOBS" --target mivora mivora-cli
  say "built $BUILD_DIR/bin/mivora.exe and mivora-cli.exe"
}

# The DLLs a binary imports that are ours to ship (system DLLs are not found in these folders),
# and theirs in turn.
GCC_DLLS=$(dirname "$($TRIPLE-gcc-posix -print-libgcc-file-name)")
DLL_DIRS=("$QT/bin" "$PREFIX/bin" "$GCC_DLLS" /usr/$TRIPLE/lib)
dll_closure() {
  local todo=("$@") seen=" " f n d
  while [ ${#todo[@]} -gt 0 ]; do
    f=${todo[0]}; todo=("${todo[@]:1}")
    for n in $($TRIPLE-objdump -p "$f" | awk '/DLL Name:/{print $3}'); do
      case "$seen" in *" $n "*) continue ;; esac
      seen="$seen$n "
      for d in "${DLL_DIRS[@]}"; do
        if [ -f "$d/$n" ]; then echo "$d/$n"; todo+=("$d/$n"); break; fi
      done
    done
  done | sort -u
}

make_zip() {
  local version
  version=$(sed -n 's/^project(Mivora VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
  local name=Mivora-$version-win64
  local stage=$ROOT/dist/$name
  say "packing dist/$name.zip"
  rm -rf "$stage" "$ROOT/dist/$name.zip" && mkdir -p "$stage"
  cp "$BUILD_DIR/bin/mivora.exe" "$BUILD_DIR/bin/mivora-cli.exe" "$stage/"
  # Qt finds its plugins in folders beside the executable (platforms/, styles/, imageformats/).
  local p
  for p in platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll \
    imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll; do
    [ -f "$QT/plugins/$p" ] || continue
    install -D -m644 "$QT/plugins/$p" "$stage/$p"
  done
  local dll
  while read -r dll; do cp "$dll" "$stage/"; done < <(dll_closure "$stage"/*.exe "$stage"/*/*.dll)
  $TRIPLE-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/*/*.dll
  # Qt's own texts (dialog buttons) in both languages of the program.
  mkdir -p "$stage/translations"
  cp /usr/share/qt6/translations/qtbase_ja.qm /usr/share/qt6/translations/qtbase_en.qm "$stage/translations/" 2>/dev/null || true
  printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\nTranslations = translations\r\n' >"$stage/qt.conf"
  # The program folder: default preset, Frame/, Help/ and the sample folders.
  cp -r "$ROOT/resources/program/." "$stage/"
  find "$stage" -name .keep -delete
  cp "$ROOT/LICENSE" "$stage/LICENSE.txt"
  (cd "$ROOT/dist" && python3 - "$name" <<'PY'
import os, sys, zipfile
name = sys.argv[1]
with zipfile.ZipFile(name + ".zip", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for root, dirs, files in os.walk(name):
        dirs.sort()
        if not files and not dirs:
            z.write(root, root + "/")
        for f in sorted(files):
            z.write(os.path.join(root, f))
PY
  )
  say "dist/$name.zip: $(du -k "$ROOT/dist/$name.zip" | cut -f1) KB, $(find "$stage" -type f | wc -l) files"
}

# The installer (scripts/windows/installer.nsi) from the zip's tree, laid out as the Linux
# package: the programs with their DLLs and Qt's plugins in bin\, the program folder's files in
# share\mivora\, from which each user's own folder is made on first start.
make_installer() {
  local version
  version=$(sed -n 's/^project(Mivora VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
  local zipped=$ROOT/dist/Mivora-$version-win64
  [ -d "$zipped" ] || make_zip
  local stage=$BLD/installer-stage setup=$ROOT/dist/Mivora-$version-setup.exe
  say "making dist/$(basename "$setup")"
  rm -rf "$stage" && mkdir -p "$stage/bin" "$stage/share/mivora"
  local e
  for e in "$zipped"/*; do
    case "$(basename "$e")" in
      LICENSE.txt) cp "$e" "$stage/" ;;
      *) [ -e "$ROOT/resources/program/$(basename "$e")" ] || cp -r "$e" "$stage/bin/" ;;
    esac
  done
  cp -r "$ROOT/resources/program/." "$stage/share/mivora/"
  find "$stage" -name .keep -delete
  local icons=$ROOT/packaging/icons/io.github.mivora.Mivora
  convert "$icons"-{16,24,32,48,64,256}.png "$stage/mivora.ico"
  run makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" \
    "$ROOT/scripts/windows/installer.nsi" >"$BLD/installer.log" 2>&1 || { tail -20 "$BLD/installer.log"; exit 1; }
  say "dist/$(basename "$setup"): $(du -k "$setup" | cut -f1) KB"
}

# In one block, read whole before it runs: the script can be edited while a long build runs it.
{
  steps=("$@")
  [ ${#steps[@]} -eq 0 ] && steps=(qt libs formats mivora zip installer)
  for s in "${steps[@]}"; do
    case "$s" in
      qt) build_qt ;;
      libs) build_libs ;;
      formats) build_formats ;;
      deps) build_qt; build_libs; build_formats ;;
      mivora) build_mivora ;;
      zip) make_zip ;;
      installer) make_installer ;;
      *) echo "unknown step: $s" >&2; exit 2 ;;
    esac
  done
  exit 0
}
