#!/usr/bin/env bash
# Installs what is missing, builds every target and runs every test:
#   1. the whole suite optimised (-O2) with warnings as errors, then the minute-long garbage
#      flood on its own, then the style checks (clang-format, clang-tidy: scripts/check-style.sh);
#   2. installing that build: staged with cmake --install and checked, packaged with
#      cpack -G DEB and checked with lintian, the package installed and removed again
#      (scripts/check-install.sh);
#   3. the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer;
# (The sanitizer builds keep line tables for their reports; the optimised build keeps no debug
# information, which halves its compile time.)
#   4. the threaded tests (serial link, window, live tools) under ThreadSanitizer;
#   5. each fuzz target for a short, bounded time.
# Set TELVIX_QUICK=1 to run stages 1 and 2 only.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
# Every build goes through ccache, whose cache lives in the user's cache folder
# (~/.cache/ccache), so that a second run on the same machine compiles little. Paths are taken
# relative to the clone, so another clone of the project shares the hits; the window's
# precompiled header is cached too (ccache needs the two sloppiness settings for that).
if command -v ccache >/dev/null; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}
fi
jobs=$(nproc)

stage() { printf '\n=== %s (at %d s) ===\n' "$*" "$SECONDS"; }

stage "Build and test (warnings are errors)"
cmake --preset ci
cmake --build --preset ci -j"$jobs"
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
ctest --preset ci -j"$jobs" | tee "$summary"

stage "A minute of garbage flooding the window (alone on the machine)"
ctest --preset flood

stage "Style: clang-format and clang-tidy"
scripts/check-style.sh build/ci

stage "Install, package and installed package"
scripts/check-install.sh build/ci

if [[ "${TELVIX_QUICK:-0}" == 1 ]]; then
    exit 0
fi

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake --preset asan
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

stage "ThreadSanitizer (threaded tests)"
cmake --preset tsan
cmake --build --preset tsan -j"$jobs" --target telvix_threaded_tests
ctest --preset tsan -j"$jobs"

if [[ -x fuzz/run.sh ]]; then
    stage "Fuzzing (bounded)"
    fuzz/run.sh "${TELVIX_FUZZ_SECONDS:-30}"
fi

stage "Summary of the main suite"
grep -A3 "tests passed" "$summary"
