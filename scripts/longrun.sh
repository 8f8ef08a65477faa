#!/usr/bin/env bash
# The long run: a day of a module's frames (864,000, every tenth with a wrong CRC) from
# telvix-sim through a pseudo-terminal into the window, off screen, as fast as the line carries
# them. Builds the default preset and runs it; arguments go to telvix_longrun, for example
#   scripts/longrun.sh --frames 86400     (a tenth of the run)
# TELVIX_BUILD_DIR runs it from an existing build directory instead of the default preset's.
set -euo pipefail
cd "$(dirname "$0")/.."

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [[ -n "${TELVIX_BUILD_DIR:-}" ]]; then
    build="$TELVIX_BUILD_DIR"
    cmake --build "$build" --target telvix_longrun
else
    build=build/default
    cmake --preset default
    cmake --build --preset default --target telvix_longrun
fi
exec "$build/tests/faults/telvix_longrun" "$@"
