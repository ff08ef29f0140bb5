#!/usr/bin/env bash
# Builds the fuzz targets with clang (sanitizers on) and runs each for $ICEBOUND_FUZZ_SECONDS (default 20).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${ICEBOUND_FUZZ_SECONDS:-20}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DICEBOUND_FUZZ=ON -DICEBOUND_TESTS=OFF -DICEBOUND_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build "$build" -j "${ICEBOUND_JOBS:-$(nproc)}" -- -l "$(nproc)"
shopt -s nullglob
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  echo "fuzzing $(basename "$target") for ${seconds}s"
  corpus="$build/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "$corpus" 2>&1 | tail -n 3
done
