#!/usr/bin/env bash
# Installs what Orva needs to build, run and test on Debian 12.
#   bash scripts/install-deps.sh          # build, run and test
#   bash scripts/install-deps.sh --fuzz   # also clang with libFuzzer and the sanitizers
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev libftdi1-dev libjpeg62-turbo-dev
      libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core xvfb xauth x11-utils x11-apps xdotool imagemagick openbox)
if [ "${1:-}" = "--fuzz" ]; then pkgs+=(clang libclang-rt-dev); fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
