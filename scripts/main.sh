#!/usr/bin/env bash
# Installs what is missing, builds the runner and the plug-in in Release and
# plays one session (default: examples/site_from_survey.session, the add-on's
# main job: survey data in, terrain out); outputs go to lantova-out/. Extra
# arguments after the session go to the runner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLANTOVA_TESTS=OFF
targets=(lantova-host)
if grep -q '^LantovaPlus:' <(cmake --build build/release --target help 2>/dev/null | sed 's/ .*//'); then
  targets+=(LantovaPlus)
fi
cmake --build build/release -j "$(nproc)" --target "${targets[@]}"
session="${1:-examples/site_from_survey.session}"
shift || true
package=build/release/package
if [ ! -f "$package/LantovaPlus.so" ]; then
  echo "main.sh: the add-on's entry points are not built yet; nothing to load." >&2
  exit 2
fi
exec ./build/release/host/app/lantova-host --addon "$package" --script "$session" --out lantova-out "$@"
