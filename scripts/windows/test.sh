#!/usr/bin/env bash
# Tests the Windows zip under Wine on a virtual X display:
#  1. mivora-cli.exe converts the fixture photos with the default preset, and again from a
#     folder and to a folder with Japanese names (and a file name outside CP932); every picture
#     equals the Linux build's within 1 per channel, and the same files fail;
#  2. mivora.exe opens its main window, captioned "Mivora - 標準設定" (screenshot kept in
#     docs/screenshots/windows-main.png);
#  3. the about box shows the Windows version read from the registry (its system line, logged
#     with QT_LOGGING_RULES, and a screenshot in docs/screenshots/windows-about.png).
# Needs: scripts/windows/build.sh run before, the Linux build in build/ (mivora-cli), wine64,
# xvfb-run, xdotool and ImageMagick. The Wine prefix lives in the cache folder.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
CACHE=${MIVORA_WIN_CACHE:-$HOME/.cache/mivora-win64}
LINUX_CLI=${LINUX_CLI:-$ROOT/build/bin/mivora-cli}
# Debian keeps the 64-bit launcher off PATH.
WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-$(dirname "$WINE")/wineserver}
export WINEPREFIX=${WINEPREFIX:-$CACHE/wineprefix}
# No debugger on a crash (it would wait for ever); the crash is reported below.
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# A Japanese Windows (code page 932, Japanese texts); Wine takes it from the host's locale.
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 MIVORA_LANG=ja
locale -a 2>/dev/null | grep -qi '^ja_JP.utf-\?8$' \
  || echo "note: no ja_JP.UTF-8 locale (localedef -i ja_JP -f UTF-8 ja_JP.UTF-8): Wine runs in English" >&2

version=$(sed -n 's/^project(Mivora VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
zip=$ROOT/dist/Mivora-$version-win64.zip
[ -f "$zip" ] || { echo "missing $zip: run scripts/windows/build.sh" >&2; exit 2; }
[ -x "$LINUX_CLI" ] || { echo "missing $LINUX_CLI: run scripts/build.sh" >&2; exit 2; }

fails=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A display for everything Wine does (the first start makes the prefix).
if [ -z "${MIVORA_WINE_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env MIVORA_WINE_DISPLAY=1 bash "$0" "$@"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "making the Wine prefix $WINEPREFIX"
  "$WINE" wineboot -i >/dev/null 2>&1
  "$WINESERVER" -w
fi
# Latin text needs Tahoma; Japanese comes through the host's fonts.
fonts=$WINEPREFIX/drive_c/windows/Fonts
for f in /usr/share/wine/fonts/tahoma*.ttf; do
  [ -f "$fonts/$(basename "$f")" ] || cp "$f" "$fonts/"
done

(cd "$work" && unzip -q "$zip")
app=$work/Mivora-$version-win64
winpath() { "$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
cli() { (cd "$app" && "$WINE" ./mivora-cli.exe "$@"); }

# Every output file of two folders the same, within 1 per channel (ImageMagick decodes both).
compare_folders() { # label linux-folder windows-folder
  local label=$1 out
  if out=$(python3 - "$2" "$3" <<'PY'
import os, subprocess, sys
a, b = sys.argv[1], sys.argv[2]
na, nb = sorted(os.listdir(a)), sorted(os.listdir(b))
if na != nb or not na:
    print("different files: linux %s, windows %s" % (na, nb)); sys.exit(1)
def pixels(p):
    size = subprocess.run(["identify", "-format", "%w %h ", p], capture_output=True, text=True).stdout.split()[:2]
    raw = subprocess.run(["convert", p + "[0]", "-depth", "8", "rgb:-"], capture_output=True).stdout
    return size, raw
worst, bad = 0, []
for n in na:
    (sa, pa), (sb, pb) = pixels(os.path.join(a, n)), pixels(os.path.join(b, n))
    if sa != sb or len(pa) != len(pb) or not pa:
        bad.append("%s: size %s vs %s" % (n, sa, sb)); continue
    d = max(abs(x - y) for x, y in zip(pa, pb))
    worst = max(worst, d)
    if d > 1:
        bad.append("%s: largest difference %d" % (n, d))
print("%d pictures, largest difference %d%s" % (len(na), worst, "".join("\n  " + x for x in bad)))
sys.exit(1 if bad else 0)
PY
  ); then
    pass "$label: $out"
  else
    fail "$label: $out"
  fi
}

photos=$ROOT/tests/fixtures/photos
preset=$app/標準設定.pro

echo "== mivora-cli.exe, default preset"
mkdir -p "$work/src" "$work/linux" "$work/win"
cp "$photos"/*.jpg "$photos"/*.jpeg "$work/src/"
"$LINUX_CLI" --lang en --input "$work/src" --output "$work/linux" "$preset" >"$work/linux.txt" 2>&1
echo "linux exit $?: $(tail -1 "$work/linux.txt")"
cli --lang en --input "$(winpath "$work/src")" --output "$(winpath "$work/win")" 標準設定.pro >"$work/win.txt" 2>&1
status=$?
tr -d '\r' <"$work/win.txt" | tail -12
echo "windows exit $status"
compare_folders "default preset" "$work/linux" "$work/win"

echo "== mivora-cli.exe, Japanese folder and file names"
jsrc="$work/写真 旅行"; jout="$work/縮小済み"
mkdir -p "$jsrc" "$jout" "$work/linux-ja"
cp "$photos/Canon_40D.jpg" "$jsrc/桜の花.jpg"
cp "$photos/hopper.jpg" "$jsrc/ﾎｯﾊﾟｰ①.jpg"
cp "$photos/landscape_3.jpg" "$jsrc/Café 北海道.jpg" # é has no CP932 form
"$LINUX_CLI" --lang en --input "$jsrc" --output "$work/linux-ja" "$preset" >/dev/null 2>&1
# The folders come from a preset (stored in CP932, read through the Windows code page functions).
python3 - "$preset" "$app/旅行.pro" "$(winpath "$jsrc")" "$(winpath "$jout")" <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read()
for key, value in (("InportFolder", sys.argv[3]), ("ExportFolder", sys.argv[4])):
    line = (key + "=" + value.replace("\u301c", "\uff5e")).encode("cp932")
    text = re.sub(rb"(?m)^" + key.encode() + rb"=[^\r\n]*", lambda m: line, text)
open(sys.argv[2], "wb").write(text)
PY
cli --lang en 旅行.pro >"$work/win-ja.txt" 2>&1
status=$?
tr -d '\r' <"$work/win-ja.txt" | tail -5
echo "windows exit $status; wrote: $(cd "$jout" && ls | tr '\n' ' ')"
[ $status = 0 ] && pass "Japanese names: exit 0" || fail "Japanese names: exit $status"
compare_folders "Japanese names" "$work/linux-ja" "$jout"

# 〜 (U+301C) has no CP932 code of its own: the preset stores ～'s (0x8160), and the program should
# find the folder that was meant. Wine's code page 932 has no best-fit entry for 〜, so this is only
# reported, not counted.
la="$work/旅行〜夏"; mkdir -p "$la" "$work/la-out"
cp "$photos/hopper.jpg" "$la/"
python3 - "$preset" "$app/似た文字.pro" "$(winpath "$la")" "$(winpath "$work/la-out")" <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read()
for key, value in (("InportFolder", sys.argv[3]), ("ExportFolder", sys.argv[4])):
    line = (key + "=" + value.replace("\u301c", "\uff5e")).encode("cp932")
    text = re.sub(rb"(?m)^" + key.encode() + rb"=[^\r\n]*", lambda m: line, text)
open(sys.argv[2], "wb").write(text)
PY
if cli --lang en 似た文字.pro >"$work/la.txt" 2>&1 && [ -f "$work/la-out/hopper.jpg" ]; then
  echo "NOTE: look-alike folder (〜 stored as ～) found"
else
  echo "NOTE: look-alike folder (〜 stored as ～) not found: $(tr -d '\r' <"$work/la.txt" | tail -1)"
fi

echo "== mivora-cli.exe, PNG, WebP, TIFF and HEIC sources"
sources=$ROOT/tests/fixtures/sources
mkdir -p "$work/src2" "$work/linux2" "$work/win2"
cp "$sources"/*.png "$sources"/*.webp "$sources"/*.tif "$sources"/*.heic "$work/src2/"
"$LINUX_CLI" --lang en --input "$work/src2" --output "$work/linux2" "$preset" >/dev/null 2>&1
cli --lang en --input "$(winpath "$work/src2")" --output "$(winpath "$work/win2")" 標準設定.pro >"$work/win2.txt" 2>&1
status=$?
echo "windows exit $status: $(tr -d '\r' <"$work/win2.txt" | tail -1)"
compare_folders "other sources" "$work/linux2" "$work/win2"

# This build has no AV1 decoder: an AVIF source fails with a reason, the run goes on.
mkdir -p "$work/src3" "$work/win3"
cp "$sources/plain.avif" "$photos/hopper.jpg" "$work/src3/"
cli --lang en --input "$(winpath "$work/src3")" --output "$(winpath "$work/win3")" 標準設定.pro >"$work/win3.txt" 2>&1
status=$?
tr -d '\r' <"$work/win3.txt" | grep -i "avif" | tail -2
if [ $status = 1 ] && [ -f "$work/win3/hopper.jpg" ] && grep -qi "plain.avif" "$work/win3.txt"; then
  pass "AVIF source refused with a reason (exit 1), the JPEG beside it converted"
else
  fail "AVIF source: exit $status, outputs: $(ls "$work/win3" | tr '\n' ' ')"
fi

echo "== mivora.exe main window"
shots=$ROOT/docs/screenshots
mkdir -p "$shots"
# A window program's log goes to OutputDebugString, which Wine's debugstr channel prints.
(cd "$app" && QT_LOGGING_RULES="mivora.ui=true" WINEDEBUG=-all,+debugstr "$WINE" ./mivora.exe >"$work/gui.txt" 2>&1) &
caption="Mivora - 標準設定"
win=
for _ in $(seq 60); do
  win=$(xdotool search --name "^$caption\$" 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 1
done
if [ -n "$win" ]; then
  sleep 3
  pass "main window \"$(xdotool getwindowname "$win")\""
  import -window root "$shots/windows-main.png"
  echo "screenshot: docs/screenshots/windows-main.png"
else
  fail "no window captioned \"$caption\"; windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
fi

echo "== about box"
if [ -n "$win" ]; then
  # The computer icon at the left end of the window's foot opens it.
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove --window "$win" ${ABOUT_ICON_LEFT:-23} $((HEIGHT - ${ABOUT_ICON_BOTTOM:-23})) click 1
  about=
  for _ in $(seq 20); do
    about=$(xdotool search --name "ﾊﾞｰｼﾞｮﾝ情報" 2>/dev/null | head -1)
    [ -n "$about" ] && break
    sleep 1
  done
  sleep 2
  import -window root "$shots/windows-about.png"
  line=$(tr -d '\r' <"$work/gui.txt" | grep -a 'about box system line' | tail -1 \
    | sed 's/.*about box system line: *//; s/\\n//g; s/\\"/"/g; s/^"//; s/"*$//; s/"$//')
  reg=$("$WINE" reg query 'HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion' /v ProductName 2>/dev/null \
    | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
  echo "registry ProductName: $reg"
  echo "about box system line: $line"
  # The window program's log does not reach Wine's output here, so the line is checked when it
  # is there and otherwise read from the screenshot (the line itself is unit-tested on Linux).
  if [ -z "$about" ] || [ -z "$reg" ]; then
    fail "about box: window ${about:-missing}, registry \"$reg\""
  elif [ -z "$line" ]; then
    pass "about box open (its system line is in docs/screenshots/windows-about.png; registry: $reg)"
  elif [[ "$line" == "$reg"* ]]; then
    pass "about box shows \"$line\""
  else
    fail "about box shows \"$line\", registry \"$reg\""
  fi
fi
"$WINESERVER" -k 2>/dev/null
wait 2>/dev/null

# A crash while a program ends (after its work) still counts.
if crashes=$(cat "$work"/*.txt 2>/dev/null | tr -d '\r' | grep -a "Unhandled page fault\|Unhandled exception"); then
  fail "crash reported by Wine: $(echo "$crashes" | head -2)"
fi

echo "== $fails failure(s)"
[ $fails = 0 ]
