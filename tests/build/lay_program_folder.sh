#!/usr/bin/env bash
# Laying out the program folder again (every build does) must keep what the user changed there:
# the preset the window saved, a frame the user added; and must still bring shipped updates.
set -euo pipefail
script="$1"
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT
src=$t/src; dest=$t/bin; shipped=$t/shipped
lay() { cmake -DSRC="$src" -DDEST="$dest" -DSHIPPED="$shipped" -P "$script"; }
fail=0
check() { # name, file, expected content
  if [ "$(cat "$2" 2>/dev/null || echo '<missing>')" = "$3" ]; then echo "PASS $1"
  else echo "FAIL $1: $2 holds '$(cat "$2" 2>/dev/null || echo '<missing>')', expected '$3'"; fail=1; fi
}
mkdir -p "$src/Frame" "$src/Help"
echo shipped-1 > "$src/preset.pro"
echo frame-1 > "$src/Frame/a.bmp"
echo help-1 > "$src/Help/Main.htm"
lay
check "first lay copies the preset" "$dest/preset.pro" shipped-1
check "first lay copies into subfolders" "$dest/Frame/a.bmp" frame-1

echo saved-by-user > "$dest/preset.pro"
echo users-frame > "$dest/Frame/mine.bmp"
rm "$dest/Help/Main.htm"
lay
check "a preset the user saved survives" "$dest/preset.pro" saved-by-user
check "a frame the user added survives" "$dest/Frame/mine.bmp" users-frame
check "a deleted shipped file comes back" "$dest/Help/Main.htm" help-1

echo shipped-2 > "$src/preset.pro"
echo frame-2 > "$src/Frame/a.bmp"
lay
check "a shipped update does not replace the user's preset" "$dest/preset.pro" saved-by-user
check "a shipped update replaces an untouched copy" "$dest/Frame/a.bmp" frame-2

echo shipped-3 > "$src/preset.pro"
lay
check "the user's preset survives a second update" "$dest/preset.pro" saved-by-user
exit $fail
