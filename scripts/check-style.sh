#!/usr/bin/env bash
# Style checks of the test command; each fails it on any finding:
#   0. includes: every quoted include names its library from the repository root
#      (scripts/check-includes.py);
#   1. clang-format: every C++ source and header under version control is formatted
#      (.clang-format);
#   2. clang-tidy: the programs' and libraries' sources pass the checks in .clang-tidy (the
#      tests, benchmarks and fuzz targets are left out to keep the run short).
# Usage: check-style.sh [BUILD_DIR]   (a configured build, default build/ci; clang-tidy reads
# its compile commands, and the window's generated sources must exist, so build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}

printf 'includes: '
python3 scripts/check-includes.py

printf 'clang-format: '
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror
echo clean

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 scripts/tidy-compile-db.py "$build" "$scratch"
sources="^$PWD/(args|app|cli|core|encode|publish|replay|serial|session|sim|trend|trendview)/"
printf 'clang-tidy: '
if ! run-clang-tidy-14 -quiet -j"$(nproc)" -p "$scratch" "$sources" >"$scratch/tidy.log" 2>&1; then
    grep -E -A4 '(warning|error):' "$scratch/tidy.log" | sed 's/\x1b\[[0-9;]*m//g' >&2
    echo "clang-tidy found the above" >&2
    exit 1
fi
echo clean
