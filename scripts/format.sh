#!/usr/bin/env bash
# Formats the C++ files changed since the style base with the project's .clang-format, or with
# --check only lists those that differ (exit 1). CI runs the check; `cmake --build build
# --target format` runs the formatting. Files older than the base keep their layout until
# someone changes them, so a fix never drowns in a reformat.
# Usage: scripts/format.sh [--check] [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
base="${1:-c8bb1e9}" # the last commit before the style check
command -v clang-format >/dev/null || { echo "clang-format is needed (bash scripts/setup.sh)" >&2; exit 2; }
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  # Without the base no file can be told changed, and passing would hide every one.
  echo "format: base $base is not in this clone's history (a shallow clone? fetch it, or name a" \
    "base: scripts/format.sh [--check] BASE)" >&2
  exit 1
fi
mapfile -t files < <( { git diff --name-only --diff-filter=AMR "$base" -- '*.cpp' '*.h';
                        git ls-files --others --exclude-standard -- '*.cpp' '*.h'; } \
                      | grep -v '^tests/fixtures/' | sort -u)
[ ${#files[@]} -gt 0 ] || exit 0
if [ $check -eq 0 ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "format: these files differ from .clang-format (run: bash scripts/format.sh):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "format: ${#files[@]} changed files follow .clang-format"
