#!/usr/bin/env bash
# Sets everything up, builds, and starts the game; arguments go to the game program.
# Without arguments it starts a headless listen host of the lobby.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${ICEBOUND_BUILD_DIR:-$root/build}"
if [ $# -eq 0 ]; then
  set -- Lobby?listen -nullrhi
fi
exec "$build/programs/icebound/Icebound" "$@"
