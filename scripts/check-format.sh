#!/usr/bin/env bash
# Checks that the C++ files changed since a base commit are formatted as .clang-format says.
#   scripts/check-format.sh [base]
# The base defaults to the commit that formatted the whole tree (its subject holds the marker
# below); files no commit since then changed are not looked at, so older code never fails it.
# Before that commit exists there is nothing to hold the code to, and it checks nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

marker="Apply .clang-format to the tree"
base="${1:-}"
if [ -z "$base" ]; then
    base=$(git log --format='%H %s' HEAD | awk -v m="$marker" 'index($0, m) { print $1; exit }' || true)
    if [ -z "$base" ]; then
        echo "check-format: no commit \"$marker\" yet; nothing checked."
        exit 0
    fi
fi
if ! git rev-parse --verify --quiet "$base^{commit}" >/dev/null; then
    echo "check-format: no such commit: $base" >&2
    exit 2
fi

command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }

# Files added, copied, modified or renamed since the base, as they are in the working tree.
mapfile -d '' files < <(git diff -z --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no C++ file changed since ${base:0:12}."
    exit 0
fi
bad=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" 2>/dev/null || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
    echo "check-format: not formatted as .clang-format says (clang-format -i FILE fixes it):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files changed since ${base:0:12}, all formatted."
