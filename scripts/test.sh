#!/usr/bin/env bash
# Installs the dependencies, builds Orva with its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DORVA_TESTS=ON -DORVA_BENCH=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build -j"$(nproc)" --output-on-failure --timeout 300
