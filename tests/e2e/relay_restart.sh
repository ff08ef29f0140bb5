#!/usr/bin/env bash
# End to end over real processes: a headless host, the gateway over wss:// with a self-signed
# certificate, and a headless relay client. The client joins; the gateway is killed and started
# again; the client must be back in the game without help. An untrusted certificate is refused.
# Usage: relay_restart.sh <Icebound> <IceboundGateway>
set -u
game="$1"
gateway="$2"
work="$(mktemp -d /tmp/icebound-e2e-XXXXXX)"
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

# Waits up to $2 seconds until file $1 holds at least $3 lines matching $4.
wait_for_count() {
  local file="$1" seconds="$2" count="$3" pattern="$4" waited=0
  while [ "$waited" -lt $((seconds * 10)) ]; do
    [ "$(grep -c -- "$pattern" "$file" 2>/dev/null || true)" -ge "$count" ] && return 0
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

free_port() {
  python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.'"$1"'); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 || fail "openssl could not make a certificate"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$work/other-key.pem" -out "$work/other-cert.pem" >/dev/null 2>&1 || fail "openssl failed"

host_port="$(free_port SOCK_DGRAM)"
gw_port="$(free_port SOCK_STREAM)"

"$game" "Lobby?listen?Port=$host_port" -nullrhi -JIHostOnly -userdir="$work/host" >"$work/host.log" 2>&1 &
pids+=($!)

start_gateway() {
  "$gateway" -listen="127.0.0.1:$gw_port" -host="127.0.0.1:$host_port" \
    -cert="$work/cert.pem" -key="$work/key.pem" >>"$work/gateway.log" 2>&1 &
  gw_pid=$!
  pids+=("$gw_pid")
}
start_gateway

# The client's chosen name lives in its user settings.
mkdir -p "$work/client/Saved/Config"
printf '[JollyIcebound]\nName=Bob\n' >"$work/client/Saved/Config/GameUserSettings.ini"
SSL_CERT_FILE="$work/cert.pem" "$game" -nullrhi -userdir="$work/client" \
  -JIRelay="wss://localhost:$gw_port/relay" >"$work/client.log" 2>&1 &
pids+=($!)

wait_for_count "$work/host.log" 60 1 "waddled in." || fail "the relay client never joined"
echo "joined through the gateway"

kill "$gw_pid"
wait "$gw_pid" 2>/dev/null
sleep 1
start_gateway
wait_for_count "$work/host.log" 90 2 "waddled in." || fail "the relay client did not come back after the gateway restarted"
echo "back in the game after the gateway restarted"

# A client that does not trust the gateway's certificate never gets through.
mkdir -p "$work/untrusting/Saved/Config"
printf '[JollyIcebound]\nName=Eve\n' >"$work/untrusting/Saved/Config/GameUserSettings.ini"
SSL_CERT_FILE="$work/other-cert.pem" "$game" -nullrhi -userdir="$work/untrusting" \
  -JIRelay="wss://localhost:$gw_port/relay" >"$work/untrusting.log" 2>&1 &
pids+=($!)
sleep 8
[ "$(grep -c -- "waddled in." "$work/host.log")" -eq 2 ] || fail "a client with an untrusted certificate got in"
grep -rqi "relay failed" "$work/untrusting" || fail "the untrusting client logged no relay failure"
echo "an untrusted certificate is refused"
echo "relay end to end: all checks passed"
