#!/usr/bin/env bash
# Installs the Debian packages Telvix needs, only those that are missing: with --run only
# what building and running the programs takes, otherwise also the test, style and packaging
# tools.
set -euo pipefail

# Building and running.
packages=(
    build-essential cmake ninja-build pkg-config
    nlohmann-json3-dev
    libsqlite3-dev sqlite3
    libmosquitto-dev
    libudev-dev udev
    qt6-base-dev qt6-svg-dev libgl-dev
)
# Tests, style checks, benchmarks, manual pages and the package.
test_packages=(
    clang-14 libclang-rt-14-dev clang-format clang-tidy-14 ccache
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth socat python3
    mosquitto mosquitto-clients openssl
    help2man librsvg2-bin gzip desktop-file-utils appstream shared-mime-info man-db bash-completion
    dpkg-dev lintian
    # the side-by-side benchmark (bench/side_by_side.py) only
    xdotool x11-utils cutecom
)
if [[ "${1:-}" != "--run" ]]; then
    packages+=("${test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
