#!/usr/bin/env bash
# Sets up, builds and starts Quillon from the staged tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${QUILLON_BUILD_DIR:-$root/build}
exe="$build/stage/bin/quillon"
if [ ! -x "$exe" ]; then
  echo "quillon is not built yet" >&2
  exit 1
fi
exec "$exe" "$@"
