#!/usr/bin/env bash
# Installs the dependencies, builds Orva and starts it. Without an instrument
# plugged in Orva runs in simulation mode.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DORVA_TESTS=OFF -DORVA_BENCH=OFF
exec ./build/orva
