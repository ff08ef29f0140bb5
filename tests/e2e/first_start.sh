#!/usr/bin/env bash
# A first-time player, end to end over real processes: a headless host, the gateway over wss://
# with a certificate made here, and a relay client with an empty user folder. The client gets the
# required name box, types a name into it and joins; the host announces it. Stopped with SIGTERM,
# the client leaves at once and the host says so. Started again, it joins under the saved name
# without the box. Started from another folder without any environment, it still finds the
# project's settings. A second host on a taken port fails instead of playing alone.
# Usage: first_start.sh <Icebound> <IceboundGateway> <project folder>
set -u
# Job control: programs started in the background keep SIGINT, as when started from a terminal.
set -m
game="$(realpath "$1")"
gateway="$(realpath "$2")"
project="$3"
source "$(dirname "$0")/lib.sh"

make_certificate "$work/cert.pem" "$work/key.pem" || fail "openssl could not make a certificate"
host_port="$(free_port SOCK_DGRAM)"
gw_port="$(free_port SOCK_STREAM)"

"$game" "Lobby?listen" -port="$host_port" -nullrhi -JIHostOnly -userdir="$work/host" >"$work/host.log" 2>&1 &
pids+=($!)
"$gateway" -listen="127.0.0.1:$gw_port" -host="127.0.0.1:$host_port" \
  -cert="$work/cert.pem" -key="$work/key.pem" >"$work/gateway.log" 2>&1 &
pids+=($!)
wait_for_count "$work/host.log" 30 1 "Listening on port $host_port" || fail "the host did not listen"
wait_for_count "$work/gateway.log" 10 1 "listening on" || fail "the gateway did not listen"

# First start: nothing saved. The typed name goes through the required name box.
start_client() {  # start_client <log> <args...>
  local log="$1"
  shift
  SSL_CERT_FILE="$work/cert.pem" "$game" -nullrhi -userdir="$work/client" \
    -JIRelay="wss://localhost:$gw_port/relay" "$@" >"$work/$log" 2>&1 &
  client_pid=$!
  pids+=("$client_pid")
}
start_client first.log -JITypeName=Ann
wait_for_count "$work/first.log" 30 1 "Game started (.*name not chosen yet)" || fail "no start line on the console"
wait_for_count "$work/host.log" 60 1 "Ann waddled in\." || fail "the first-time player never arrived"
grep -q "Relay connected, joining the server" "$work/first.log" || fail "no progress lines on the console"
grep -q "Joined the server" "$work/first.log" || fail "no progress lines on the console"
grep -qx "Name=Ann" "$work/client/Saved/Config/GameUserSettings.ini" || fail "the name was not saved"
echo "a first-time player typed a name and joined"

# Stopped like a terminal's Ctrl-C or a service manager: it says goodbye, the host sees it at once.
stopped_at="$(now_ms)"
kill -TERM "$client_pid"
wait_for_exit "$client_pid" 2 || fail "the client did not end within 2 s of SIGTERM"
[ "$exit_status" -eq 0 ] || fail "the client ended with status $exit_status"
wait_for_count "$work/host.log" 2 1 "Ann left\." || fail "the host did not see the client leave"
echo "stopped with SIGTERM; the host logged the leave $(($(now_ms) - stopped_at)) ms later"

# Second start: the saved name is used at once, no name box and nothing typed.
start_client second.log
wait_for_count "$work/second.log" 30 1 "Game started (.*name Ann)" || fail "the saved name was not read"
wait_for_count "$work/host.log" 60 2 "Ann waddled in\." || fail "the second start did not join"
kill -INT "$client_pid"
wait_for_exit "$client_pid" 2 || fail "the client did not end within 2 s of SIGINT"
wait_for_count "$work/host.log" 2 2 "Ann left\." || fail "the host did not see the second leave"
echo "the second start joined under the saved name"

# Anywhere, with no environment at all: the project's relay URL comes from Config/DefaultGame.ini.
relay_url="$(sed -n 's/^RelayUrl=//p' "$project/Config/DefaultGame.ini" | tr -d '\r')"
[ -n "$relay_url" ] || fail "Config/DefaultGame.ini names no RelayUrl"
mkdir -p "$work/elsewhere"
(cd "$work/elsewhere" && env -i "$game" -nullrhi -userdir="$work/elsewhere-user" -ExitAfterFrames=20 \
  >"$work/elsewhere.log" 2>&1) || fail "the client started elsewhere failed"
grep -qF "relay $relay_url, name" "$work/elsewhere.log" || fail "started elsewhere, it did not read the project's settings"
[ ! -e "$work/elsewhere/Saved" ] || fail "it wrote into the working folder"
echo "started from another folder without environment, it read Config/DefaultGame.ini"

# A host whose port is taken says why and fails.
"$game" "Lobby?listen" -port="$host_port" -nullrhi -JIHostOnly -userdir="$work/host2" >"$work/host2.log" 2>&1 &
second_host=$!
wait_for_exit "$second_host" 30 || fail "a host on a taken port kept running"
[ "$exit_status" -ne 0 ] || fail "a host on a taken port exited with status 0"
grep -q "cannot listen on port $host_port: " "$work/host2.log" || fail "the failed host does not say why"
echo "a host on a taken port exits with status $exit_status"
echo "first start: all checks passed"
