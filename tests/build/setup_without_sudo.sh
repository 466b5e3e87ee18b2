#!/usr/bin/env bash
# scripts/setup.sh run by an ordinary user on a machine without sudo must say what to run as
# root, not die with "sudo: command not found".
set -uo pipefail
setup="$1"
t=$(mktemp -d); trap 'rm -rf "$t"' EXIT
mkdir "$t/bin"
for tool in bash cat grep; do ln -s "$(command -v $tool)" "$t/bin/$tool"; done
printf '#!/bin/sh\necho 1000\n' > "$t/bin/id"                 # an ordinary user
printf '#!/bin/sh\nexit 1\n' > "$t/bin/dpkg-query"            # nothing installed
printf '#!/bin/sh\necho apt-get must not run >&2; exit 99\n' > "$t/bin/apt-get"
chmod +x "$t/bin"/*
out=$(PATH="$t/bin" bash "$setup" 2>&1); rc=$?
fail=0
[ $rc -eq 1 ] || { echo "FAIL exit status $rc, expected 1"; fail=1; }
grep -q "command not found" <<<"$out" && { echo "FAIL: $out"; fail=1; }
grep -q "apt-get install -y" <<<"$out" || { echo "FAIL no command to run as root in: $out"; fail=1; }
grep -q "qt6-base-dev" <<<"$out" || { echo "FAIL the missing packages are not named: $out"; fail=1; }
# The script that only root can run says how, with or without sudo.
ln -s "$(command -v dirname)" "$t/bin/dirname"
out=$(PATH="$t/bin" bash "${setup%/*}/test_install.sh" x.deb 2>&1); rc=$?
[ $rc -eq 2 ] || { echo "FAIL test_install.sh: exit status $rc, expected 2"; fail=1; }
grep -q "su -c 'bash scripts/test_install.sh x.deb'" <<<"$out" \
  || { echo "FAIL test_install.sh does not say what to run as root: $out"; fail=1; }
[ $fail -eq 0 ] && echo "PASS setup without sudo names what to run as root"
exit $fail
