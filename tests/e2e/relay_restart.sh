#!/usr/bin/env bash
# End to end over real processes: a headless host, the gateway over wss:// with a self-signed
# certificate, and a headless relay client. The client joins; the gateway is killed and started
# again; the client must be back in the game without help. An untrusted certificate is refused.
# Usage: relay_restart.sh <Icebound> <IceboundGateway>
set -u
game="$1"
gateway="$2"
source "$(dirname "$0")/lib.sh"

make_certificate "$work/cert.pem" "$work/key.pem" || fail "openssl could not make a certificate"
make_certificate "$work/other-cert.pem" "$work/other-key.pem" || fail "openssl failed"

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
user_folder "$work/client" Bob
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
user_folder "$work/untrusting" Eve
SSL_CERT_FILE="$work/other-cert.pem" "$game" -nullrhi -userdir="$work/untrusting" \
  -JIRelay="wss://localhost:$gw_port/relay" >"$work/untrusting.log" 2>&1 &
pids+=($!)
sleep 8
[ "$(grep -c -- "waddled in." "$work/host.log")" -eq 2 ] || fail "a client with an untrusted certificate got in"
grep -rqi "relay failed" "$work/untrusting" || fail "the untrusting client logged no relay failure"
grep -q "certificate verify failed (unknown issuer" "$work/untrusting.log" ||
  fail "the untrusting client's console does not name the cause"
echo "an untrusted certificate is refused"
echo "relay end to end: all checks passed"
