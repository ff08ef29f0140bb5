#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ICEBOUND_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ICEBOUND_BUILD_DIR:-$root/build}"
launcher=()
if command -v ccache >/dev/null; then
  # Paths below the checkout's parent are hashed relative, so sibling checkouts share cached objects.
  export CCACHE_BASEDIR="$(dirname "$root")" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DICEBOUND_WERROR=ON "${launcher[@]}" "$@" >/dev/null
# Ninja starts no new job while the load average is above the core count, so several builds on one
# machine share it instead of swamping it.
cmake --build "$build" -j "${ICEBOUND_JOBS:-$(nproc)}" -- -l "$(nproc)"
