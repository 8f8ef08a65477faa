#!/usr/bin/env bash
# Installs the Debian packages Telvix needs, only those that are missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    clang-14 libclang-rt-14-dev clang-format clang-tidy-14
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev
    libsqlite3-dev sqlite3
    libudev-dev udev
    qt6-base-dev qt6-svg-dev libgl-dev
    xvfb xauth socat python3
    help2man librsvg2-bin gzip desktop-file-utils appstream man-db bash-completion
    dpkg-dev lintian
)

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
