#!/usr/bin/env bash
# Installs what is missing, builds Telvix and runs its main job: the window with a virtual
# module on a pseudo-terminal (press Start to see it live).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh --run
# Only the programs: the tests and the installation files need tools that --run leaves out.
cmake --preset default -DTELVIX_BUILD_TESTS=OFF -DTELVIX_INSTALL=OFF
cmake --build --preset default

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display: run it in a virtual one, e.g." >&2
    echo "    xvfb-run -a ./build/default/app/telvix --demo" >&2
    echo "or off screen with QT_QPA_PLATFORM=offscreen." >&2
    exit 1
fi
exec ./build/default/app/telvix --demo
