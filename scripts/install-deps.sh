#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need. Safe to run twice.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libenet-dev
  libboost-dev libssl-dev openssl ca-certificates curl python3
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
  libgl1-mesa-dri libegl1 libegl-mesa0 libgl-dev
  libstb-dev libturbojpeg0-dev
  xvfb xauth
  nftables vde2 vde-wirefilter iproute2
  chromium
)
# The browser test drives chromium with puppeteer-core from npm; the image's Node.js serves when present.
command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -q
  $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
