#!/usr/bin/env bash
# Installs the Debian packages that the build, the programs and the tests need.
# Only what is missing is installed; with everything installed nothing calls apt-get and
# no root is needed. apt-get update runs at most once.
set -euo pipefail

# Real package names only: a virtual name is never reported as installed.
packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev qt6-webengine-dev
  libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libsoundtouch-dev libpulse-dev zlib1g-dev libarchive-dev libxxhash-dev
  libcomedi-dev
  libcurl4-openssl-dev python3-pyftpdlib
  pulseaudio
  xvfb xdotool imagemagick
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  SUDO=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
