#!/usr/bin/env bash
# Tests the Windows build under Wine on a virtual X display, as a Japanese user meets it, in a
# fresh Wine prefix (a temporary folder) whose user has a Japanese name:
#  1. the installer, silent (/S): the uninstall list's key, the .pro association and the Start
#     menu's shortcuts where Windows looks for them;
#  2. the installed mivora-cli.exe converts every fixture kind (JPEG, PNG, WebP, TIFF, HEIC, AVIF,
#     JPEG XL, DNG)
#     with the user's default preset (made in the user's own folder on first start) into JPEG,
#     WebP, AVIF and JPEG XL, between folders with Japanese names; every output is byte for byte the
#     Linux build's, and the same files fail;
#  3. the installed mivora.exe opens its window "Mivora - 標準設定" (docs/screenshots/
#     windows-main.png), its about box shows the Windows version read from the registry
#     (windows-about.png), and a .pro file started through the association opens in it;
#  4. the silent uninstall removes the program, its keys and shortcuts, and leaves the user's
#     folder with their presets;
#  5. the installer run with its window, page by page (docs/screenshots/windows-setup-*.png);
#     then for all users (/AllUsers): Program Files, the machine's keys, `start file.pro`;
#  6. the portable zip: folders given by a preset in CP932, one file name outside CP932.
# Needs: scripts/windows/build.sh run before (zip and installer), the Linux build in build/
# (mivora-cli), wine64, xvfb-run, xdotool, ImageMagick, djxl and the ja_JP.UTF-8 locale.
# KEEP_PREFIX=1 keeps the prefix and prints where it is.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
LINUX_CLI=${LINUX_CLI:-$ROOT/build/bin/mivora-cli}
# Debian keeps the 64-bit launcher off PATH.
WINE=${WINE:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-$(dirname "$WINE")/wineserver}
# No debugger on a crash (it would wait for ever; the crash is reported below), no menu entries
# on the host for the shortcuts the installer makes.
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
# A Japanese Windows (code page 932, Japanese texts); Wine takes it from the host's locale and
# the user's name from USER.
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 MIVORA_LANG=ja
export USER=${WINE_USER:-山田太郎} USERNAME=${WINE_USER:-山田太郎} LOGNAME=${WINE_USER:-山田太郎}
locale -a 2>/dev/null | grep -qi '^ja_JP.utf-\?8$' \
  || echo "note: no ja_JP.UTF-8 locale (localedef -i ja_JP -f UTF-8 ja_JP.UTF-8): Wine runs in English" >&2

version=$(sed -n 's/^project(Mivora VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
zip=$ROOT/dist/Mivora-$version-win64.zip
setup=$ROOT/dist/Mivora-$version-setup.exe
for f in "$zip" "$setup"; do
  [ -f "$f" ] || { echo "missing $f: run scripts/windows/build.sh" >&2; exit 2; }
done
[ -x "$LINUX_CLI" ] || { echo "missing $LINUX_CLI: run scripts/build.sh" >&2; exit 2; }

# A display for everything Wine does (the first start makes the prefix).
if [ -z "${MIVORA_WINE_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env MIVORA_WINE_DISPLAY=1 bash "$0" "$@"
fi

fails=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

work=$(mktemp -d)
export WINEPREFIX=$work/prefix
if [ -n "${KEEP_PREFIX:-}" ]; then
  trap '"$WINESERVER" -k 2>/dev/null; echo "prefix kept: $WINEPREFIX"' EXIT
else
  trap '"$WINESERVER" -k 2>/dev/null; rm -rf "$work"' EXIT
fi
shots=$ROOT/docs/screenshots
mkdir -p "$shots"

echo "== a fresh Wine prefix for the user $USER"
"$WINE" wineboot -i >/dev/null 2>&1
"$WINESERVER" -w
# Latin text needs Tahoma; Japanese comes through the host's fonts.
cp /usr/share/wine/fonts/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null
home=$WINEPREFIX/drive_c/users/$USER
[ -d "$home" ] && pass "profile folder C:\\users\\$USER" || fail "no profile folder for $USER: $(ls "$WINEPREFIX/drive_c/users")"

winpath() { "$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
# The registry's answer as UTF-8 (reg prints in the console's code page).
reg_query() { "$WINE" reg query "$@" 2>/dev/null | iconv -f CP932 -t UTF-8 2>/dev/null | tr -d '\r'; }
reg_value() { reg_query "$1" /v "$2" | sed -n "s/^ *$2 *REG_[A-Z]* *//p"; }
reg_default() { reg_query "$1" /ve | sed -n 's/^ *([^)]*) *REG_[A-Z]* *//p'; }

# Every output file of two folders the same, within 1 per channel (ImageMagick decodes both).
compare_folders() { # label linux-folder windows-folder
  local label=$1 out
  if out=$(python3 - "$2" "$3" <<'PY'
import os, subprocess, sys
a, b = sys.argv[1], sys.argv[2]
# The same photo gives the same file on every system; MIVORA_WIN_PIXELS_ONLY=1 asks only for
# pixels within 1 per channel (for a Wine or CPU whose codec paths round otherwise).
strict = os.environ.get("MIVORA_WIN_PIXELS_ONLY") != "1"
def listing(top):
    # Every file and folder below, by relative path (folders end in /).
    out = []
    for root, dirs, files in os.walk(top):
        rel = os.path.relpath(root, top)
        out += [os.path.normpath(os.path.join(rel, d)) + "/" for d in dirs]
        out += [os.path.normpath(os.path.join(rel, f)) for f in files]
    return sorted(out)
la, lb = listing(a), listing(b)
if la != lb or not la:
    print("different files: linux %s, windows %s" % (la, lb)); sys.exit(1)
na = [n for n in la if not n.endswith("/")]
def pixels(p):
    if p.lower().endswith(".jxl"):  # ImageMagick 6 has no JPEG XL: libjxl's own djxl decodes
        png = os.path.join(os.environ.get("TMPDIR", "/tmp"), "mivora-wine-jxl.png")
        subprocess.run(["djxl", p, png], capture_output=True)
        p = png
    size = subprocess.run(["identify", "-format", "%w %h ", p], capture_output=True, text=True).stdout.split()[:2]
    raw = subprocess.run(["convert", p + "[0]", "-depth", "8", "rgb:-"], capture_output=True).stdout
    return size, raw
worst, bad, same = 0, [], 0
for n in na:
    same += open(os.path.join(a, n), "rb").read() == open(os.path.join(b, n), "rb").read()
    (sa, pa), (sb, pb) = pixels(os.path.join(a, n)), pixels(os.path.join(b, n))
    if sa != sb or len(pa) != len(pb) or not pa:
        bad.append("%s: size %s vs %s" % (n, sa, sb)); continue
    d = max(abs(x - y) for x, y in zip(pa, pb))
    worst = max(worst, d)
    if d > 1:
        bad.append("%s: largest difference %d" % (n, d))
    elif strict and open(os.path.join(a, n), "rb").read() != open(os.path.join(b, n), "rb").read():
        bad.append("%s: the same pixels, other bytes" % n)
kinds = sorted({os.path.splitext(n)[1].lower() for n in na})
print("%d pictures (%s), %d byte for byte the same, largest difference %d%s"
      % (len(na), " ".join(kinds), same, worst, "".join("\n  " + x for x in bad)))
sys.exit(1 if bad else 0)
PY
  ); then
    pass "$label: $out"
  else
    fail "$label: $out"
  fi
}

# A copy of a preset with some keys set (key=value lines of any section), stored as CP932.
preset_with() { # from to key=value...
  python3 - "$@" <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read()
for kv in sys.argv[3:]:
    key, value = kv.split("=", 1)
    line = (key + "=" + value.replace("\u301c", "\uff5e")).encode("cp932")
    text, n = re.subn(rb"(?m)^" + key.encode() + rb"=[^\r\n]*", lambda m: line, text)
    assert n == 1, key
open(sys.argv[2], "wb").write(text)
PY
}

photos=$ROOT/tests/fixtures/photos
sources=$ROOT/tests/fixtures/sources
shipped=$ROOT/resources/program/標準設定.pro

echo "== silent install"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mivora'
"$WINE" "$(winpath "$setup")" /S
status=$?
"$WINESERVER" -w
inst=$home/AppData/Local/Programs/Mivora
userdir=$home/AppData/Local/mivora
[ $status = 0 ] && [ -f "$inst/bin/mivora.exe" ] && [ -f "$inst/bin/mivora-cli.exe" ] \
  && [ -f "$inst/share/mivora/標準設定.pro" ] && [ -f "$inst/uninstall.exe" ] \
  && pass "installed for the user under AppData\\Local\\Programs\\Mivora (bin\\, share\\mivora\\)" \
  || fail "install: exit $status, $(ls "$inst" 2>&1 | tr '\n' ' ')"
instwin=$(winpath "$inst")
missing=
for v in DisplayName DisplayVersion Publisher InstallLocation UninstallString EstimatedSize; do
  [ -n "$(reg_value "$uninstall_key" $v)" ] || missing="$missing $v"
done
if [ -z "$missing" ] && [ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] \
  && [ "$(reg_value "$uninstall_key" InstallLocation)" = "$instwin" ]; then
  pass "uninstall list: $(reg_query "$uninstall_key" | grep -c REG_) values, DisplayName $(reg_value "$uninstall_key" DisplayName), UninstallString $(reg_value "$uninstall_key" UninstallString)"
else
  fail "uninstall list key lacks:$missing; $(reg_query "$uninstall_key" | tr '\n' '|')"
fi
command=$(reg_default 'HKCU\Software\Classes\Mivora.Preset\shell\open\command')
if [ "$(reg_default 'HKCU\Software\Classes\.pro')" = "Mivora.Preset" ] \
  && [ "$command" = "\"$instwin\\bin\\mivora.exe\" \"%1\"" ]; then
  pass ".pro association: $command"
else
  fail ".pro association: .pro=$(reg_default 'HKCU\Software\Classes\.pro'), command $command"
fi
menu="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Mivora"
[ -f "$menu/Mivora.lnk" ] && [ -f "$menu/Mivora ﾍﾙﾌﾟ.lnk" ] \
  && pass "Start menu: $(cd "$menu" && ls | tr '\n' ' ')" \
  || fail "Start menu shortcuts: $(ls "$menu" 2>&1 | tr '\n' ' ')"
attrs=$("$WINE" cmd /c attrib "$instwin\\share\\mivora\\標準設定.pro" 2>/dev/null | iconv -f CP932 -t UTF-8 | tr -d '\r')
[[ "$attrs" =~ ^[A-Z\ ]*R\  ]] && pass "shipped files read-only: $attrs" || fail "shipped preset's attributes: $attrs"
[ ! -e "$userdir" ] && pass "no user folder before the first start" || fail "user folder made by the installer"

echo "== installed mivora-cli.exe, the user's default preset"
icli() { "$WINE" "$instwin\\bin\\mivora-cli.exe" --lang en "$@"; }
src="$home/デスクトップ/写真 2026"; mkdir -p "$src"
cp "$photos"/*.jpg "$photos"/*.jpeg "$sources"/*.png "$sources"/*.webp "$sources"/*.tif \
  "$sources"/*.heic "$sources"/*.avif "$ROOT"/tests/fuzz/corpus/fuzz_convert_jxl/*.jxl \
  "$ROOT"/tests/fuzz/corpus/fuzz_convert_raw/*.dng "$src/"
# The user's default preset, as the first start makes it (the program folder is chosen before
# the preset is read).
userwin="C:\\users\\$USER\\AppData\\Local\\mivora"
userpreset="$userwin\\標準設定.pro"
run_both() { # label linux-preset windows-preset out-name
  local label=$1 out="$home/デスクトップ/変換済み $4" lout=$work/linux-$4 status
  mkdir -p "$out" "$lout"
  "$LINUX_CLI" --lang en --input "$src" --output "$lout" "$2" >"$work/linux-$4.txt" 2>&1
  icli --input "$(winpath "$src")" --output "$(winpath "$out")" "$3" >"$work/win-$4.txt" 2>&1
  status=$?
  echo "$label: linux $(tail -1 "$work/linux-$4.txt"); windows exit $status: $(tr -d '\r' <"$work/win-$4.txt" | tail -1)"
  compare_folders "$label" "$lout" "$out"
}
run_both "default preset (JPEG)" "$shipped" "$userpreset" jpeg
[ -f "$userdir/標準設定.pro" ] && [ -d "$userdir/Frame" ] && [ -f "$userdir/Help/Main.htm" ] \
  && pass "user folder made on first start: $userwin" \
  || fail "user folder: $(ls "$userdir" 2>&1 | tr '\n' ' ')"
# The user's own presets for the other outputs, kept beside the default one.
for kind in WebP:7 AVIF:8 JXL:9; do
  name=${kind%%:*}
  preset_with "$shipped" "$work/$name.pro" Type="${kind#*:}"
  cp "$work/$name.pro" "$userdir/${name}出力.pro"
  run_both "$name output" "$work/$name.pro" "$userwin\\${name}出力.pro" "${name,,}"
done

echo "== installed mivora-cli.exe, files and folders"
# The same steps on both systems, each on its own tree, then the trees compared: a subfolder
# walk with the target folder inside the source (folder scan, file identity), a hidden folder
# left out, a stale temporary file removed, an output replaced (OverWrite=0), one numbered
# beside a taken name (AddNumber=1), and a run refused that would replace its own sources.
tree_steps() { # root cli-runner: the runner takes input, output, preset (host paths)
  local t=$1 run=$2 out=$1/写真/変換後
  mkdir -p "$t/写真/ｻﾌﾞ ﾌｫﾙﾀﾞ" "$t/写真/.隠し" "$out"
  cp "$photos/hopper.jpg" "$t/写真/桜.jpg"
  cp "$photos/Canon_40D.jpg" "$t/写真/ｻﾌﾞ ﾌｫﾙﾀﾞ/北海道.jpg"
  cp "$photos/hopper_gray.jpg" "$t/写真/.隠し/見えない.jpg"
  cp "$photos/landscape_3.jpg" "$t/写真/Café.jpg"
  cp "$sources/exif6.heic" "$t/写真/夜景.heic"
  echo old >"$out/桜.jpg"
  echo stale >"$out/.桜.jpg.mivora-tmp-Ab12Cd"
  preset_with "$shipped" "$work/tree1.pro" OverWrite=0 Subfolders=1
  preset_with "$shipped" "$work/tree2.pro" AddNumber=1 Subfolders=1
  echo "exit $("$run" "$t/写真" "$out" "$work/tree1.pro")"
  echo "exit $("$run" "$t/写真" "$out" "$work/tree2.pro")"
  echo "exit $("$run" "$t/写真" "$t/写真" "$work/tree1.pro")"
}
linux_run() { "$LINUX_CLI" --lang en --input "$1" --output "$2" "$3" >>"$work/linux-tree.txt" 2>&1; echo $?; }
win_run() { icli --input "$(winpath "$1")" --output "$(winpath "$2")" "$(winpath "$3")" >>"$work/win-tree.txt" 2>&1; echo $?; }
linux_codes=$(tree_steps "$work/linux-tree" linux_run | tr '\n' ' ')
win_codes=$(tree_steps "$home/デスクトップ/ﾂﾘｰ" win_run | tr '\n' ' ')
[ "$linux_codes" = "$win_codes" ] && pass "tree runs: $win_codes as on Linux" \
  || fail "tree runs: windows $win_codes, linux $linux_codes ($(tr -d '\r' <"$work/win-tree.txt" | tail -3 | tr '\n' '|'))"
[ ! -e "$home/デスクトップ/ﾂﾘｰ/写真/変換後/.桜.jpg.mivora-tmp-Ab12Cd" ] \
  && pass "stale temporary file removed" || fail "stale temporary file left"
compare_folders "tree (subfolders, replaced, numbered, refused)" "$work/linux-tree" "$home/デスクトップ/ﾂﾘｰ"

echo "== installed mivora-cli.exe, files held open by another program"
# Windows only: a photo held without sharing fails with the system's reason and the run goes on;
# a temporary file another run still writes is not taken for a leftover.
hold=$work/hold.exe
x86_64-w64-mingw32-gcc-posix -O2 -municode -o "$hold" "$ROOT/scripts/windows/hold.c"
hsrc="$home/デスクトップ/使用中"; hout="$hsrc/出力"; mkdir -p "$hout"
cp "$photos/hopper.jpg" "$hsrc/開いている.jpg"
cp "$photos/Canon_40D.jpg" "$hsrc/閉じている.jpg"
busy="$hout/.閉じている.jpg.mivora-tmp-Zz9Yy8"; echo writing >"$busy"
"$WINE" "$hold" "$(winpath "$work")\\stop" "$(winpath "$hsrc/開いている.jpg")" "$(winpath "$busy")" >"$work/hold.txt" 2>&1 &
holder=$!
for _ in $(seq 100); do grep -q held "$work/hold.txt" && break; sleep 0.2; done
icli --input "$(winpath "$hsrc")" --output "$(winpath "$hout")" "$userpreset" >"$work/win-held.txt" 2>&1
status=$?
touch "$work/stop"; wait $holder
reason=$(tr -d '\r' <"$work/win-held.txt" | grep -a "開いている.jpg" | head -1)
echo "windows exit $status: $reason"
if [ $status = 1 ] && [ -f "$hout/閉じている.jpg" ] && [ ! -f "$hout/開いている.jpg" ] && [ -n "$reason" ] \
  && ! grep -qi "no such file\|ﾌｧｲﾙがありません" <<<"$reason"; then
  pass "held photo fails with the system's reason, the other converted"
else
  fail "held photo: exit $status, outputs $(ls "$hout" | tr '\n' ' ')"
fi
[ -f "$busy" ] && pass "a temporary file held by its writer stays" || fail "a held temporary file was removed"

echo "== installed mivora.exe"
gui() { # caption log args...: starts the window program and waits for its window
  local caption=$1 log=$2; shift 2
  (cd "$inst/bin" && QT_LOGGING_RULES="mivora.ui=true" WINEDEBUG=-all,+debugstr "$WINE" "$@" >"$log" 2>&1) &
  win=
  for _ in $(seq 90); do
    win=$(xdotool search --name "^$caption\$" 2>/dev/null | head -1)
    [ -n "$win" ] && return 0
    sleep 1
  done
  return 1
}
shot() { # file [window]: the window when given, else the screen
  sleep 2
  import -window "${2:-root}" "$shots/$1" 2>/dev/null || import -window root "$shots/$1"
  echo "screenshot: docs/screenshots/$1"
}
if gui "Mivora - 標準設定" "$work/gui.txt" "$instwin\\bin\\mivora.exe"; then
  pass "main window \"$(xdotool getwindowname "$win")\""
  shot windows-main.png
  # The computer icon at the left end of the window's foot opens the about box.
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove --window "$win" ${ABOUT_ICON_LEFT:-23} $((HEIGHT - ${ABOUT_ICON_BOTTOM:-23})) click 1
  about=
  for _ in $(seq 20); do
    about=$(xdotool search --name "ﾊﾞｰｼﾞｮﾝ情報" 2>/dev/null | head -1)
    [ -n "$about" ] && break
    sleep 1
  done
  shot windows-about.png
  line=$(tr -d '\r' <"$work/gui.txt" | grep -a 'about box system line' | tail -1 \
    | sed 's/.*about box system line: *//; s/\\n//g; s/\\"/"/g; s/^"//; s/"*$//; s/"$//')
  reg=$(reg_value 'HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion' ProductName)
  # The window program's log does not always reach Wine's output: then the box is seen open
  # and the screenshot shows the line (the line itself is unit-tested on Linux).
  if [ -z "$about" ] || [ -z "$reg" ]; then
    fail "about box: window ${about:-missing}, registry \"$reg\""
  elif [ -z "$line" ]; then
    pass "about box open (its system line is in docs/screenshots/windows-about.png; registry: $reg)"
  elif [[ "$line" == "$reg"* ]]; then
    pass "about box shows \"$line\""
  else
    fail "about box shows \"$line\", registry \"$reg\""
  fi
  xdotool key --window "$about" Escape 2>/dev/null
else
  fail "no window captioned \"Mivora - 標準設定\"; windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
fi
# A preset double-clicked in a Japanese folder: Explorer starts the association's command with
# the file for %1. Wine's HKEY_CLASSES_ROOT leaves out HKCU\Software\Classes (Wine bug 14771),
# where Windows finds a per-user association, so `start file.pro` cannot find it here: the
# command stored under the user's key is run as Explorer would run it.
trip="$home/デスクトップ/旅行 設定"; mkdir -p "$trip"
preset_with "$shipped" "$trip/北海道.pro" NewWidth=1200 NewHeight=900
opener=$(sed -n 's/^"\([^"]*\)" "%1"$/\1/p' <<<"$command")
if [ -n "$opener" ] && gui "Mivora - 北海道" "$work/gui2.txt" "$opener" "$(winpath "$trip/北海道.pro")"; then
  pass ".pro opened by the association's command opens in \"$(xdotool getwindowname "$win")\""
  shot windows-preset-opened.png "$win"
else
  fail ".pro through the association's command ($command): no window \"Mivora - 北海道\"; windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
fi
# The window converts as a user would: a HEIC and an AVIF into AVIF between Japanese folders,
# started with 実行 (Alt+G) on a preset of the user's own.
gsrc="$home/デスクトップ/夜景 写真"; gout="$home/デスクトップ/AVIF 変換後"
mkdir -p "$gsrc" "$gout" "$work/linux-gui"
cp "$sources/exif6.heic" "$sources/plain.avif" "$gsrc/"
preset_with "$shipped" "$userdir/AVIF窓.pro" Type=8 InportFolder="$(winpath "$gsrc")" ExportFolder="$(winpath "$gout")"
"$LINUX_CLI" --lang en --input "$gsrc" --output "$work/linux-gui" "$userdir/AVIF窓.pro" >/dev/null 2>&1
if gui "Mivora - AVIF窓" "$work/gui3.txt" "$instwin\\bin\\mivora.exe" "$userwin\\AVIF窓.pro"; then
  xdotool windowactivate --sync "$win" 2>/dev/null
  xdotool key --window "$win" alt+g
  for _ in $(seq 60); do [ "$(ls "$gout" | wc -l)" -ge 2 ] && break; sleep 1; done
  sleep 3
  shot windows-converted.png
  compare_folders "the window's 実行, HEIC and AVIF into AVIF" "$work/linux-gui" "$gout"
else
  fail "no window \"Mivora - AVIF窓\""
fi
"$WINESERVER" -k 2>/dev/null
"$WINESERVER" -w 2>/dev/null

echo "== silent uninstall"
"$WINE" "$instwin\\uninstall.exe" /S
"$WINESERVER" -w
left=
[ -e "$inst" ] && left="$left install folder ($(cd "$inst" && find . | head -5 | tr '\n' ' '))"
[ -e "$menu" ] && left="$left Start menu folder"
reg_query "$uninstall_key" | grep -q REG_ && left="$left uninstall key"
reg_query 'HKCU\Software\Classes\.pro' | grep -q REG_ && left="$left .pro"
reg_query 'HKCU\Software\Classes\Mivora.Preset' | grep -q . && left="$left Mivora.Preset"
[ -z "$left" ] && pass "uninstalled: program, keys and shortcuts gone" || fail "left after uninstall:$left"
[ -f "$userdir/標準設定.pro" ] && [ -f "$userdir/WebP出力.pro" ] && [ -f "$userdir/AVIF出力.pro" ] \
  && pass "the user's folder stays: $(cd "$userdir" && ls | tr '\n' ' ')" \
  || fail "user folder after uninstall: $(ls "$userdir" 2>&1 | tr '\n' ' ')"

echo "== the installer's pages"
# Each page answers Enter with its default button (next, agree, install, finish).
"$WINE" "$(winpath "$setup")" >/dev/null 2>&1 &
pages=(welcome license mode folder finish)
page=0 setupwin=
for _ in $(seq 60); do
  setupwin=$(xdotool search --name "Mivora" 2>/dev/null | head -1)
  [ -n "$setupwin" ] && break
  sleep 1
done
if [ -n "$setupwin" ]; then
  for p in "${pages[@]}"; do
    page=$((page + 1))
    shot "windows-setup-$page-$p.png" "$setupwin"
    # The files page moves on to the last page by itself once the files are in.
    if [ "$p" = folder ]; then
      xdotool key --window "$setupwin" Return
      for _ in $(seq 180); do [ -f "$inst/uninstall.exe" ] && break; sleep 1; done
      sleep 5
      continue
    fi
    xdotool key --window "$setupwin" Return
    sleep 2
  done
  "$WINESERVER" -w
  [ -f "$inst/bin/mivora.exe" ] && pass "installer with its window: ${#pages[@]} pages, installed" \
    || fail "installer with its window did not install"
else
  fail "installer window did not open"
fi

echo "== all users (/AllUsers, started by an administrator, as Wine's user is)"
"$WINESERVER" -k 2>/dev/null
"$WINE" "$(winpath "$setup")" /S /AllUsers
status=$?
"$WINESERVER" -w
pf="$WINEPREFIX/drive_c/Program Files/Mivora"
pfwin=$(winpath "$pf")
machine_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mivora'
common_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Mivora"
if [ $status = 0 ] && [ -f "$pf/bin/mivora.exe" ] && [ "$(reg_value "$machine_key" InstallLocation)" = "$pfwin" ] \
  && [ "$(reg_default 'HKLM\Software\Classes\.pro')" = "Mivora.Preset" ] && [ -f "$common_menu/Mivora.lnk" ]; then
  pass "all users: $pfwin, the machine's uninstall list and association, the common Start menu"
else
  fail "all users: exit $status, $(ls "$pf" 2>&1 | tr '\n' ' '), key $(reg_value "$machine_key" InstallLocation), .pro $(reg_default 'HKLM\Software\Classes\.pro'), menu $(ls "$common_menu" 2>&1 | tr '\n' ' ')"
fi
# The machine's classes are in Wine's HKEY_CLASSES_ROOT, so here the association is found the
# way Explorer finds it.
if gui "Mivora - 北海道" "$work/gui4.txt" start "$(winpath "$trip/北海道.pro")"; then
  pass "start 北海道.pro opens \"$(xdotool getwindowname "$win")\" through the machine's association"
else
  fail "start 北海道.pro: no window \"Mivora - 北海道\"; windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
fi
"$WINESERVER" -k 2>/dev/null
"$WINESERVER" -w 2>/dev/null
"$WINE" "$pfwin\\uninstall.exe" /S /AllUsers
"$WINESERVER" -w
left=
[ -e "$pf" ] && left="$left Program Files folder"
[ -e "$common_menu" ] && left="$left common Start menu folder"
reg_query "$machine_key" | grep -q REG_ && left="$left uninstall key"
reg_query 'HKLM\Software\Classes\Mivora.Preset' | grep -q . && left="$left Mivora.Preset"
[ -z "$left" ] && [ -f "$userdir/AVIF出力.pro" ] && pass "all users uninstalled; the user's folder stays" \
  || fail "left after the all-users uninstall:$left; user folder: $(ls "$userdir" 2>&1 | tr '\n' ' ')"

echo "== portable zip, folders from a preset"
"$WINESERVER" -k 2>/dev/null
app="$home/デスクトップ/Mivora ﾎﾟｰﾀﾌﾞﾙ"; mkdir -p "$app"
(cd "$work" && unzip -q "$zip" && cp -r "Mivora-$version-win64/." "$app/")
jsrc="$home/デスクトップ/写真 旅行"; jout="$home/デスクトップ/縮小済み"
mkdir -p "$jsrc" "$jout" "$work/linux-ja"
cp "$photos/Canon_40D.jpg" "$jsrc/桜の花.jpg"
cp "$photos/hopper.jpg" "$jsrc/ﾎｯﾊﾟｰ①.jpg"
cp "$photos/landscape_3.jpg" "$jsrc/Café 北海道.jpg" # é has no CP932 form
cp "$sources/plain.avif" "$jsrc/夜景.avif"
"$LINUX_CLI" --lang en --input "$jsrc" --output "$work/linux-ja" "$shipped" >/dev/null 2>&1
# The folders come from a preset (stored in CP932, read through the Windows code page functions).
preset_with "$shipped" "$app/旅行.pro" InportFolder="$(winpath "$jsrc")" ExportFolder="$(winpath "$jout")"
(cd "$app" && "$WINE" ./mivora-cli.exe --lang en 旅行.pro) >"$work/win-ja.txt" 2>&1
status=$?
echo "windows exit $status; wrote: $(cd "$jout" && ls | tr '\n' ' ')"
[ $status = 0 ] && pass "portable, Japanese names: exit 0" || fail "portable, Japanese names: exit $status"
compare_folders "portable, Japanese names" "$work/linux-ja" "$jout"

# 〜 (U+301C) has no CP932 code of its own: the preset stores ～ (0x8160), and the program should
# find the folder that was meant. Wine's code page 932 has no best-fit entry for 〜, so this is only
# reported, not counted.
la="$home/デスクトップ/旅行〜夏"; mkdir -p "$la" "$work/la-out"
cp "$photos/hopper.jpg" "$la/"
preset_with "$shipped" "$app/似た文字.pro" InportFolder="$(winpath "$la")" ExportFolder="$(winpath "$work/la-out")"
if (cd "$app" && "$WINE" ./mivora-cli.exe --lang en 似た文字.pro) >"$work/la.txt" 2>&1 && [ -f "$work/la-out/hopper.jpg" ]; then
  echo "NOTE: look-alike folder (〜 stored as ～) found"
else
  echo "NOTE: look-alike folder (〜 stored as ～) not found: $(tr -d '\r' <"$work/la.txt" | tail -1)"
fi
"$WINESERVER" -k 2>/dev/null

# A crash while a program ends (after its work) still counts.
if crashes=$(cat "$work"/*.txt 2>/dev/null | tr -d '\r' | grep -a "Unhandled page fault\|Unhandled exception"); then
  fail "crash reported by Wine: $(echo "$crashes" | head -2)"
fi

echo "== $fails failure(s)"
[ $fails = 0 ]
