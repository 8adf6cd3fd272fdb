#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building, running and testing Nalvor needs.
# Runs unattended as root on a fresh Debian machine; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libqt6svg6
  libgl-dev libsqlite3-dev sqlite3
  libzip-dev zlib1g-dev libxlsxwriter-dev libshp-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fontconfig libfontconfig-dev
  poppler-utils xvfb xauth zip
  qt6-qpa-plugins
)

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh must run as root" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
