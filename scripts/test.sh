#!/usr/bin/env bash
# Sets up, builds and runs every test. Window tests run offscreen; the whole run
# sits inside a private D-Bus session so cross-process tests have a bus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${QUILLON_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
cd "$build"
exec dbus-run-session -- ctest --output-on-failure -j "$(nproc)" --timeout 600
