#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Idempotent: apt-get skips what is already there. Run as root (or through sudo).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qtbase5-dev qtbase5-dev-tools qtmultimedia5-dev libqt5multimedia5-plugins
  libqt5svg5 qttranslations5-l10n
  zlib1g-dev libminizip-dev libcurl4-openssl-dev ca-certificates
  libsodium-dev minisign
  libbenchmark-dev
  python3 openssl procps
  fonts-wqy-microhei fonts-symbola
  clang-format
  clang libclang-rt-14-dev
  xvfb openbox imagemagick xdotool
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -y
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
fi
