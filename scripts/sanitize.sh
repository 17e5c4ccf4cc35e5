#!/usr/bin/env bash
# Builds Orva and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang) into ./build-asan and runs every test. Leaks of the
# system libraries (fontconfig, the X and GL stacks Qt loads) are suppressed by
# scripts/lsan.supp; anything else found fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --fuzz
jobs="${SANITIZE_BUILD_JOBS:-$(nproc)}"
compiler=()
if command -v clang++ >/dev/null; then compiler=(-DCMAKE_CXX_COMPILER=clang++); fi
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${compiler[@]}" "${launcher[@]}" \
  -DORVA_SANITIZE=ON -DORVA_TESTS=ON -DORVA_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
ctest --test-dir build-asan -j"${SANITIZE_TEST_JOBS:-$(nproc)}" --output-on-failure --timeout 900 "$@"
