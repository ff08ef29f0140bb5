#!/usr/bin/env bash
# Sets everything up, builds, and runs the whole game on this machine: a host without a penguin of
# its own, the relay gateway over wss:// with a certificate made on the first run, and a relay
# client that reaches the host through the gateway, the way players do. The client gets a window
# when a display exists, otherwise it runs headless under a name. One Ctrl-C stops all three.
#
#   bash scripts/play.sh                 host, gateway and client
#   bash scripts/play.sh --server        host and gateway only (for players elsewhere)
#   bash scripts/play.sh --host-only     the host only
#
# Options:
#   --name=NAME        the client's name when it has none saved (headless: default from $USER)
#   --port=N           the host's UDP port (default 7777)
#   --gateway-port=N   the gateway's port (default 8443, the relay URL of Config/DefaultGame.ini)
#   --listen=ADDR      the gateway's address (default 127.0.0.1; 0.0.0.0 serves every interface)
#   --cert=FILE --key=FILE   the gateway's certificate and key instead of the self-made one
#   --userdir=DIR      the client's user folder (its name and settings); default: the game's own
#   --no-setup         skip installing packages and building
#
# The host keeps its files (rankings, logs) in <data>/server and the self-made certificate lives in
# <data>/gateway, where <data> is $XDG_DATA_HOME/Icebound (~/.local/share/Icebound); the program
# logs are copied to <data>/logs. The client trusts the self-made certificate through SSL_CERT_FILE.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

mode=all name="" port=7777 gateway_port=8443 listen=127.0.0.1 cert="" key="" userdir="" setup=1
usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; }
for arg in "$@"; do
  case "$arg" in
    --server) mode=server ;;
    --host-only) mode=host ;;
    --name=*) name="${arg#*=}" ;;
    --port=*) port="${arg#*=}" ;;
    --gateway-port=*) gateway_port="${arg#*=}" ;;
    --listen=*) listen="${arg#*=}" ;;
    --cert=*) cert="${arg#*=}" ;;
    --key=*) key="${arg#*=}" ;;
    --userdir=*) userdir="${arg#*=}" ;;
    --no-setup) setup=0 ;;
    -h | --help) usage; exit 0 ;;
    *) echo "play.sh: unknown option \"$arg\" (--help lists the options)" >&2; exit 2 ;;
  esac
done
for number in "$port" "$gateway_port"; do
  [[ "$number" =~ ^[0-9]+$ ]] && [ "$number" -ge 1 ] && [ "$number" -le 65535 ] ||
    { echo "play.sh: \"$number\" is not a port number" >&2; exit 2; }
done
if [ -n "$cert$key" ] && { [ -z "$cert" ] || [ -z "$key" ]; }; then
  echo "play.sh: --cert and --key go together" >&2
  exit 2
fi

if [ "$setup" = 1 ]; then
  bash "$root/scripts/install-deps.sh"
  bash "$root/scripts/build.sh"
fi
build="${ICEBOUND_BUILD_DIR:-$root/build}"
game="$build/programs/icebound/Icebound"
gateway="$build/programs/gateway/IceboundGateway"
for program in "$game" "$gateway"; do
  [ -x "$program" ] || { echo "play.sh: $program is missing (run without --no-setup)" >&2; exit 1; }
done

data="${XDG_DATA_HOME:-${HOME:?play.sh needs HOME or XDG_DATA_HOME}/.local/share}/Icebound"
mkdir -p "$data/logs" "$data/server"

# The self-made certificate: for localhost and 127.0.0.1, made again when it is about to expire.
if [ "$mode" != host ] && [ -z "$cert" ]; then
  cert="$data/gateway/cert.pem" key="$data/gateway/key.pem"
  if ! openssl x509 -in "$cert" -noout -checkend 86400 >/dev/null 2>&1 || [ ! -s "$key" ]; then
    mkdir -p "$data/gateway"
    echo "play.sh: making a certificate for localhost in $data/gateway"
    (umask 077 && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 365 \
      -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
      -keyout "$key" -out "$cert" >/dev/null 2>&1) || { echo "play.sh: openssl could not make a certificate" >&2; exit 1; }
  fi
fi

# Every program runs in a process group of its own (job control), so that Ctrl-C reaches only
# this script, which then stops them in order: the client first, so that the host sees it leave.
set -m
pids=() names=()
start() {  # start <label> <program> <args...>: output labelled on the console and kept in a log
  local label="$1"
  shift
  : >"$data/logs/$label.log"
  "$@" > >(trap '' INT; tee -a "$data/logs/$label.log" | sed -u "s/^/[$label] /") 2>&1 &
  pids+=("$!") names+=("$label")
}
wait_for() {  # wait_for <label> <text> <seconds>
  local waited=0
  until grep -q -- "$2" "$data/logs/$1.log" 2>/dev/null; do
    [ "$waited" -ge $(($3 * 10)) ] && return 1
    kill -0 "${pids[-1]}" 2>/dev/null || return 1
    sleep 0.1
    waited=$((waited + 1))
  done
}
alive() {  # the given pids that still run
  local pid
  for pid in "$@"; do kill -0 "$pid" 2>/dev/null && echo "$pid"; done
}
stop() {  # stop <pids...>: asks once (a second signal would cut them short), waits 1.5 s, insists
  kill -TERM "$@" 2>/dev/null || true
  for _ in $(seq 15); do [ -z "$(alive "$@")" ] && return 0; sleep 0.1; done
  kill -KILL $(alive "$@") 2>/dev/null || true
}
stopping=0
stop_all() {
  [ "$stopping" = 1 ] && return 0
  stopping=1
  local i others=()
  for ((i = 0; i < ${#pids[@]}; i++)); do
    if [ "${names[$i]}" = client ]; then
      if [ -n "$(alive "${pids[$i]}")" ]; then
        stop "${pids[$i]}"
        sleep 0.2  # the host's next frames take the client's goodbye
      fi
    else
      others+=("${pids[$i]}")
    fi
  done
  [ ${#others[@]} -gt 0 ] && stop "${others[@]}"
  wait 2>/dev/null || true
}
trap stop_all EXIT
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM

start host "$game" "Lobby?listen" -nullrhi -JIHostOnly -port="$port" -userdir="$data/server"
wait_for host "Listening on port" 30 || { echo "play.sh: the host did not start (see $data/logs/host.log)" >&2; exit 1; }
if [ "$mode" != host ]; then
  start gateway "$gateway" -listen="$listen:$gateway_port" -host="127.0.0.1:$port" -cert="$cert" -key="$key"
  wait_for gateway "listening on" 10 || { echo "play.sh: the gateway did not start" >&2; exit 1; }
fi
if [ "$mode" = all ]; then
  client=(-JIRelay="wss://localhost:$gateway_port/relay")
  [ -n "$userdir" ] && client+=(-userdir="$userdir")
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    client+=(-nullrhi)
    # Headless, nobody can type into the name box: a name is typed for the player.
    [ -z "$name" ] && name="$(printf '%s' "${USER:-$(id -un)}" | tr -c 'A-Za-z0-9_-' '_' | cut -c1-16)"
    [ "${#name}" -ge 2 ] || name=Snowy
  fi
  [ -n "$name" ] && client+=(-JITypeName="$name")
  echo "play.sh: starting the client (Ctrl-C stops everything)"
  SSL_CERT_FILE="$cert" start client "$game" "${client[@]}"
elif [ "$mode" = server ]; then
  echo "play.sh: serving wss://$listen:$gateway_port/relay to the host on UDP port $port (Ctrl-C stops)"
else
  echo "play.sh: hosting on UDP port $port (Ctrl-C stops)"
fi

# Runs until Ctrl-C, or until one of the programs ends (the window was closed, a program failed).
wait -n "${pids[@]}" || true
