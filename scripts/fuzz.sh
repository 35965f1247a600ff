#!/usr/bin/env bash
# Builds the fuzz entry points with clang as libFuzzer programs and runs each
# for a fixed time (seconds, default 60): bash scripts/fuzz.sh [seconds] [name ...]
# New inputs go to build/fuzz/found/<name>/; the seed corpora stay untouched.
# A crash leaves its input in build/fuzz/ (crash-*) and stops the script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh fuzz
seconds=${1:-60}
shift || true
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-14 \
      -DCMAKE_CXX_COMPILER=clang++-14 -DLANTOVA_FUZZ=ON -DLANTOVA_TESTS=OFF
cmake --build build/fuzz -j "$(nproc)" --target fuzz
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do n=$(basename "$f" .cpp); names+=("${n%_fuzz}"); done
fi
for n in "${names[@]}"; do
  mkdir -p "build/fuzz/found/$n"
  echo "== $n ($seconds s)"
  (cd build/fuzz && "./${n}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
      "found/$n" "../../tests/fuzz/corpus/$n")
done
