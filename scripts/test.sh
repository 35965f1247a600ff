#!/usr/bin/env bash
# Installs what is missing, builds every test program under ASan and UBSan, and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
# Line tables only: the sanitizers' reports keep their files and lines, and
# the build (on CI's two cores) skips writing and linking full debug info.
debug_flags=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug "${debug_flags[@]}" -DLANTOVA_SANITIZE=ON -DLANTOVA_TESTS=ON
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600
# A throwaway clone (.ci/run) gives the sanitized tree's disk back before the
# fuzz tree is built: the two together take several GB.
if [[ "${LANTOVA_DROP_TEST_TREE:-}" == 1 ]]; then rm -rf build/test; fi
# The readers of outside input and their fuzz entry points, built with clang as
# libFuzzer programs; each seed corpus is replayed once (scripts/fuzz.sh fuzzes).
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug "${debug_flags[@]}" -DCMAKE_C_COMPILER=clang-14 \
      -DCMAKE_CXX_COMPILER=clang++-14 -DLANTOVA_FUZZ=ON -DLANTOVA_TESTS=OFF
cmake --build build/fuzz -j "$jobs" --target fuzz
ctest --test-dir build/fuzz -j "$jobs" --output-on-failure --timeout 600
