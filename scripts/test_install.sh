#!/usr/bin/env bash
# Installs the Debian package into a fresh minimal Debian 12 chroot and uses it as an ordinary
# user: mivora-cli converts the sample photos with the default preset, mivora opens its main
# window (screenshot in build-package/install-test/), and removing the package leaves the user's
# folder alone. Needs root (debootstrap, chroot, mounts) and the network to Debian's mirror.
# Slow (minutes), so not part of CI. The bootstrapped chroot is cached as a tarball in
# $CHROOT_CACHE (default /var/cache/mivora-chroot); delete it to start from scratch.
#   bash scripts/test_install.sh [path/to/mivora_X_arch.deb]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/root_lib.sh
need_root scripts/test_install.sh "$@"

CACHE=${CHROOT_CACHE:-/var/cache/mivora-chroot}
MIRROR=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
OUT=$PWD/build-package/install-test

install_missing "Testing the installed package" debootstrap xvfb x11-utils imagemagick

deb=${1:-}
if [ -z "$deb" ]; then
  bash scripts/package.sh
  deb=$(ls build-package/mivora_*.deb)
fi
deb=$(realpath "$deb")

tarball=$CACHE/bookworm-minbase.tar.gz
if [ ! -f "$tarball" ]; then
  echo "== debootstrap Debian 12 (cached in $tarball)"
  mkdir -p "$CACHE"
  stage=$(mktemp -d "$CACHE/stage.XXXXXX")
  debootstrap --variant=minbase bookworm "$stage/root" "$MIRROR"
  tar -C "$stage/root" -czf "$tarball.part" .
  mv "$tarball.part" "$tarball"
  rm -rf "$stage"
fi

root=$(mktemp -d /var/tmp/mivora-chroot.XXXXXX)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for m in tmp/.X11-unix dev/pts dev proc; do
    mountpoint -q "$root/$m" && umount -l "$root/$m"
  done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
tar -C "$root" -xzf "$tarball"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

echo "== apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")"
in_root useradd -m -s /bin/sh tester

run_user() { # command line, as the ordinary user in the chroot
  chroot "$root" /bin/su -s /bin/sh -l tester -c "$1"
}

echo "== mivora-cli as an ordinary user with the default preset"
run_user 'mkdir -p ~/small && mivora-cli --output ~/small ~/.local/share/mivora/標準設定.pro'
n=$(ls "$root/home/tester/small" | wc -l)
[ "$n" -ge 1 ] || { echo "FAIL: mivora-cli wrote nothing" >&2; exit 1; }
identify -format '%f %wx%h\n' "$root"/home/tester/small/*
[ -f "$root/home/tester/.local/share/mivora/標準設定.pro" ] || { echo "FAIL: no user folder" >&2; exit 1; }
if find "$root/usr/share/mivora" -newer "$root/tmp/$(basename "$deb")" -type f | grep -q .; then
  echo "FAIL: something was written under /usr/share/mivora" >&2; exit 1
fi

echo "== mivora starts into its main window under Xvfb"
mkdir -p "$OUT" "$root/tmp/.X11-unix"
# The host's X server, reached through its socket: the chroot gets only what the package pulls.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp -ac 3>"$root/tmp/display" &
xvfb_pid=$!
for _ in $(seq 1 20); do [ -s "$root/tmp/display" ] && break; sleep 0.5; done
DISPLAY_NUM=$(cat "$root/tmp/display")
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
run_user "DISPLAY=:$DISPLAY_NUM ${MIVORA_TEST_LANG:+MIVORA_LANG=$MIVORA_TEST_LANG} mivora >/tmp/mivora.log 2>&1 & echo \$! >/tmp/mivora.pid"
shown=""
for _ in $(seq 1 30); do
  sleep 1
  if xwininfo -display ":$DISPLAY_NUM" -root -tree | grep -q '"Mivora\|写真一括変換'; then shown=1; break; fi
done
sleep 2
import -display ":$DISPLAY_NUM" -window root "$OUT/installed-main-window.png"
xwininfo -display ":$DISPLAY_NUM" -root -tree | grep -E '^\s+0x[0-9a-f]+ "' || true
cat "$root/tmp/mivora.log"
kill "$(cat "$root/tmp/mivora.pid")" 2>/dev/null || true
[ -n "$shown" ] || { echo "FAIL: the main window did not appear" >&2; exit 1; }
echo "screenshot: $OUT/installed-main-window.png"

echo "== removing the package leaves the user's folder"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q mivora
[ ! -e "$root/usr/bin/mivora" ] || { echo "FAIL: /usr/bin/mivora still there" >&2; exit 1; }
[ -f "$root/home/tester/.local/share/mivora/標準設定.pro" ] || { echo "FAIL: user folder gone" >&2; exit 1; }
echo "PASS: installed, converted, started and removed as an ordinary user"
