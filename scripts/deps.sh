#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the oracles need, when missing.
# The tests read the package names below: on CI (CI=true) an oracle whose
# package is named here must be present, or its test fails (tests/support/Oracles.hpp).
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      libcgal-dev libgmp-dev libmpfr-dev libgeos-dev nlohmann-json3-dev libpng-dev zlib1g-dev
      gdal-bin python3 binutils libcurl4-openssl-dev
      python3-gdal python3-numpy python3-ezdxf libgdal-dev
      shapelib python3-pyshp libfyba-dev libc-bin)
# Fuzzing (bash scripts/deps.sh fuzz) builds with clang and its libFuzzer runtime.
if [ "${1:-}" = fuzz ]; then pkgs+=(clang-14 libclang-rt-14-dev); fi
# sosijs (an npm package) is an oracle of the SOSI tests: node and npm from
# Debian unless some node or npm is there already (a node from elsewhere may
# bring its own npm, or none).
command -v node >/dev/null 2>&1 || pkgs+=(nodejs)
command -v npm >/dev/null 2>&1 || pkgs+=(npm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
