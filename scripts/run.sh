#!/usr/bin/env bash
# Installs what is missing, builds Telvix and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset default
cmake --build --preset default

./build/default/cli/telvix-cli decode samples/drive.bin
