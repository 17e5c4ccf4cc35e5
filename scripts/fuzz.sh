#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer; every library instrumented for
# coverage, AddressSanitizer and UndefinedBehaviorSanitizer) into ./build-fuzz and runs
# each one for FUZZ_SECONDS seconds (default 30) on its own corpus in build-fuzz/corpus.
#   bash scripts/fuzz.sh                 # build and run every target briefly
#   FUZZ_SECONDS=300 bash scripts/fuzz.sh fuzz_cfg   # one target, five minutes
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --fuzz
seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DORVA_FUZZ=ON -DORVA_TESTS=OFF -DORVA_BENCH=OFF "${launcher[@]}" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  echo "== $t: ${seconds} s"
  extra=()
  case "$t" in
    fuzz_cfg) extra=(-max_len=40000) ;;  # a whole file of a one-channel model is 39948 bytes
    fuzz_cdp) extra=(-max_len=165000) ;;  # a comparison file is 164128 bytes
  esac
  "./build-fuzz/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 "${extra[@]}" "build-fuzz/corpus/$t"
done
