#!/usr/bin/env bash
# Installs what is missing, builds the host runner in Release and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLANTOVA_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target lantova-host
./build/release/host/app/lantova-host "$@"
