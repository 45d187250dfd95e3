#!/usr/bin/env bash
# Installs every Debian 12 package the build, the content tools and the tests need.
# Idempotent; run as root (or through sudo).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git python3
  dpkg-dev file # the Debian package (cpack -G DEB): its library dependencies
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libcurl4-openssl-dev zlib1g-dev libminizip-dev libssl-dev
  libpugixml-dev nlohmann-json3-dev libcli11-dev libsqlite3-dev
  libcpp-httplib-dev libpq-dev postgresql
  nginx-light # the server tests run the layout with nginx in front (packaging/nginx/kelvane.conf)
  libcairo2-dev libfreetype-dev libmp3lame-dev libvorbis-dev libogg-dev libmpg123-dev libjpeg-dev libpng-dev
  fonts-dejavu-core fonts-wqy-microhei
  openjdk-17-jdk-headless
  xvfb xauth
  # The browser tests (tests/web): Debian's Chromium driven by Playwright from npm.
  chromium # Node.js with npm comes with the machine (its own nodejs package carries npm)
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
