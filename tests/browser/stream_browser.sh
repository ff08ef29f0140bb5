#!/usr/bin/env bash
# A streamed player in a real browser: a headless host, a player started with -PixelStreamingID=
# that joins it, and headless chromium that opens the player's page (stream_viewer.mjs). Also
# checks that the streamed player's name stays out of its settings file.
# Usage: stream_browser.sh <Icebound> <stream_test_host> <folder for npm packages>
set -u
game="$1"
host="$2"
deps="$3"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/icebound-browser-XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.log; do echo "--- $f"; tail -n 40 "$f"; done
  exit 1
}

wait_for() {  # file, seconds, pattern
  local waited=0
  while [ "$waited" -lt $(($2 * 10)) ]; do
    grep -q -- "$3" "$1" 2>/dev/null && return 0
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

command -v node >/dev/null || fail "node is missing (scripts/install-deps.sh installs it)"
chromium="${CHROMIUM:-$(command -v chromium || true)}"
[ -n "$chromium" ] && [ -x "$chromium" ] || fail "chromium is missing (scripts/install-deps.sh installs it; CHROMIUM= names another)"

# puppeteer-core at the version of package-lock.json, once per build folder.
if [ ! -f "$deps/node_modules/puppeteer-core/package.json" ] || ! cmp -s "$here/package-lock.json" "$deps/package-lock.json"; then
  mkdir -p "$deps"
  cp "$here/package.json" "$here/package-lock.json" "$deps/"
  (cd "$deps" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error) || fail "npm could not install puppeteer-core"
fi

host_port="$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
"$host" "Lobby?listen?Port=$host_port" -nullrhi -JIHostOnly -userdir="$work/host" >"$work/host.log" 2>&1 &
pids+=($!)

# A small window keeps the software renderer light while other tests run.
"$game" "127.0.0.1:$host_port" -userdir="$work/player" -PixelStreamingID=Visitor1 \
  -StreamListen=127.0.0.1:0 -StreamPortFile="$work/stream.port" -ResX=640 -ResY=360 >"$work/player.log" 2>&1 &
pids+=($!)

wait_for "$work/host.log" 60 "logged in" || fail "the streamed player never joined"
# Nobody watches yet: the first viewer check marks the penguin away.
wait_for "$work/host.log" 30 "^penguin .* away$" || fail "the host never marked the unwatched penguin away"
[ -s "$work/stream.port" ] || fail "the streamer wrote no port"
grep -q "scalability 1 accepted" "$work/player.log" || fail "the streamed player did not run its console lines"
echo "joined; unwatched, the penguin is away"

CHROMIUM="$chromium" node "$here/stream_viewer.mjs" "$deps/node_modules" "http://127.0.0.1:$(cat "$work/stream.port")/" \
  "$work/host.log" "$work/player.log" "$work/page.png" || fail "the browser visit failed"
[ -n "${ICEBOUND_BROWSER_SHOT:-}" ] && cp "$work/page.png" "$ICEBOUND_BROWSER_SHOT"

if grep -rqs "Frosty" "$work/player/Saved/Config"; then fail "the streamed player's name went into its settings file"; fi
echo "the name stayed out of the settings file"
echo "stream in a browser: all checks passed"
