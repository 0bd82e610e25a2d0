#!/usr/bin/env bash
# Configures and builds the project into build/ (staged tree in build/stage).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLON_BUILD_DIR:-$root/build}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# QUILLON_WERROR=ON (as CI sets it) turns compiler warnings into errors.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_WERROR="${QUILLON_WERROR:-OFF}" \
    "${launcher[@]}" >/dev/null
cmake --build "$build" -- -k 0
