#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ICEBOUND_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ICEBOUND_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DICEBOUND_WERROR=ON "$@" >/dev/null
# Ninja starts no new job while the load average is above the core count, so several builds on one
# machine share it instead of swamping it.
cmake --build "$build" -j "${ICEBOUND_JOBS:-$(nproc)}" -- -l "$(nproc)"
