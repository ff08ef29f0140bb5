#!/usr/bin/env bash
# Sets everything up, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${ICEBOUND_BUILD_DIR:-$root/build}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export MESA_SHADER_CACHE_DISABLE=true
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
