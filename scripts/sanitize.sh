#!/usr/bin/env bash
# Builds Orva, its tests and its fuzz targets with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, with libFuzzer's coverage) into ./build-asan and
# runs every test. Leaks of the system libraries (fontconfig, the X and GL stacks Qt
# loads) are suppressed by scripts/lsan.supp; anything else found fails the run.
#   bash scripts/sanitize.sh           # the whole test suite, sanitized
#   bash scripts/sanitize.sh --fuzz    # first every fuzz target on its seeds (scripts/fuzz.sh,
#                                      # FUZZ_SECONDS each) from the same build, then the tests
# Extra arguments go to ctest (e.g. -R Fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz=0
if [ "${1:-}" = "--fuzz" ]; then fuzz=1; shift; fi
bash scripts/install-deps.sh --fuzz
jobs="${SANITIZE_BUILD_JOBS:-$(nproc)}"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# One sanitized build serves the tests and the fuzz targets.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DORVA_SANITIZE=ON -DORVA_FUZZ=ON -DORVA_TESTS=ON -DORVA_BENCH=ON >/dev/null
cmake --build build-asan -j"$jobs"
if [ "$fuzz" = 1 ]; then FUZZ_BUILD_DIR=build-asan bash scripts/fuzz.sh; fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
ctest --test-dir build-asan -j"${SANITIZE_TEST_JOBS:-$(nproc)}" --output-on-failure --timeout 900 "$@"
