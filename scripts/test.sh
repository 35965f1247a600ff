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
# The fuzz entry points are built in this tree too, as programs that replay
# their seed corpora (the tests Fuzz.<name>), under the same sanitizers: one
# build serves both. scripts/fuzz.sh builds them with clang as libFuzzer
# programs (with -fsanitize=function as well) to fuzz them.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600
