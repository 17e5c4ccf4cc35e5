#!/usr/bin/env bash
# Installs the dependencies, builds Orva with its tests, benchmarks and fuzz targets
# under AddressSanitizer and UndefinedBehaviorSanitizer (clang, ./build-asan), runs
# every fuzz target briefly on its seeds (FUZZ_SECONDS each, 20 by default), then every
# test. Extra arguments go to ctest (e.g. -R Screen).
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_SECONDS="${FUZZ_SECONDS:-20}" bash scripts/sanitize.sh --fuzz "$@"
