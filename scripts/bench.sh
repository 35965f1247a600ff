#!/usr/bin/env bash
# Builds the benchmark programs in Release and runs them (not part of the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLANTOVA_TESTS=OFF -DLANTOVA_BENCH=ON
cmake --build build/bench -j "$(nproc)" --target bench
for b in build/bench/bench/*_bench; do "$b" "$@"; done
