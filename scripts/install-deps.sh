#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the tools and the benchmarks use.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libtinyxml-dev libcairo2-dev libpixman-1-dev libfreetype-dev libsndfile1-dev libebur128-dev
  libacl1-dev acl
  libx11-dev libx11-xcb-dev libxcb-xinput-dev libxtst-dev xvfb x11-utils xdotool
  clang libclang-rt-14-dev
  sox espeak-ng
  fonts-roboto-unhinted fonts-dejavu-core fonts-dseg
  zenity xdg-utils openbox
)
if [ "${ORVALEN3_WITH_HOSTS:-0}" = 1 ]; then PKGS+=(ardour); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
