#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer; every library instrumented for
# coverage, AddressSanitizer and UndefinedBehaviorSanitizer) into ./build-fuzz and runs
# each one for FUZZ_SECONDS seconds (default 30), starting from its seeds (written at
# build time by the program's own writers, build-fuzz/fuzz/seeds/<target>), with the
# dictionary of its format's identifiers (fuzz/dict/<target>.dict) and an input size
# that fits its format. What it finds grows in build-fuzz/corpus/<target>.
#   bash scripts/fuzz.sh                 # build and run every target briefly
#   FUZZ_SECONDS=300 bash scripts/fuzz.sh fuzz_cfg   # one target, five minutes
# FUZZ_BUILD_DIR names a build already configured with -DORVA_FUZZ=ON instead (the
# sanitized build of scripts/sanitize.sh is one).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --fuzz
seconds="${FUZZ_SECONDS:-30}"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"
build="${FUZZ_BUILD_DIR:-build-fuzz}"
if [ -z "${FUZZ_BUILD_DIR:-}" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DORVA_FUZZ=ON -DORVA_TESTS=OFF -DORVA_BENCH=OFF "${launcher[@]}" >/dev/null
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
cmake --build "$build" -j"$jobs" --target fuzz_seeds "${targets[@]}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
# The targets run side by side (libFuzzer takes one core each), each into its own log,
# shown when it ends; the run fails when any target found something.
mkdir -p "$build/fuzz-logs"
pids=()
for t in "${targets[@]}"; do
  # The largest input worth trying: a whole file of the format's largest kind and a
  # few records more.
  case "$t" in
    fuzz_bdd) max_len=60000 ;;      # header 548, 16 x (1024 + 2048) for 16 channels, records
    fuzz_kel2000) max_len=20000 ;;  # header 13600 bytes, records
    fuzz_ufd) max_len=16384 ;;      # header 1044 + a comment of up to 512 bytes, slices
    fuzz_cdp) max_len=165000 ;;     # a comparison file is 164128 bytes
    fuzz_cfg) max_len=40000 ;;      # a whole file of a one-channel model is 39948 bytes
    fuzz_probes) max_len=2600 ;;    # 32 records of 80 bytes
    fuzz_bundle) max_len=80000 ;;   # bundles of every family with small programs (up to 72 kB)
    *) max_len=4096 ;;
  esac
  mkdir -p "$build/corpus/$t"
  options=(-max_total_time="$seconds" -print_final_stats=1 -max_len="$max_len")
  if [ -f "fuzz/dict/$t.dict" ]; then options+=(-dict="fuzz/dict/$t.dict"); fi
  "./$build/fuzz/$t" "${options[@]}" "$build/corpus/$t" "$build/fuzz/seeds/$t" >"$build/fuzz-logs/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  rc=0
  wait "${pids[$i]}" || rc=$?
  echo "== $t: ${seconds} s, status $rc"
  cat "$build/fuzz-logs/$t.log"
  [ $rc -eq 0 ] || failed=1
done
exit $failed
