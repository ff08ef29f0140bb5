#!/usr/bin/env bash
# One attack on the host or the gateway, with real processes on loopback. While it runs, real
# players join directly and through the gateway (wss://), and the host keeps ticking (it announces
# each of them). Prints the figures: pending peers held, time for a player to join, gateway memory.
#   oneway      ~70 one-way ENet connects from as many addresses, sent again every 30 s
#   nohello     500 peers from one address that connect and never say hello, back at once when dropped
#   websockets  511 silent websockets from one address; then 500 from many addresses, closed again
# Usage: attack.sh oneway|nohello|websockets <Icebound> <IceboundGateway> <net_attack>
set -u
mode="$1"
game="$2"
gateway="$3"
attacker="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

make_certificate "$work/cert.pem" "$work/key.pem" || fail "openssl could not make a certificate"
host_port="$(free_port SOCK_DGRAM)"
gw_port="$(free_port SOCK_STREAM)"
"$game" "Lobby?listen?Port=$host_port" -nullrhi -JIHostOnly -userdir="$work/host" >"$work/host.log" 2>&1 &
pids+=($!)
"$gateway" -listen="127.0.0.1:$gw_port" -host="127.0.0.1:$host_port" -cert="$work/cert.pem" \
  -key="$work/key.pem" >"$work/gateway.log" 2>&1 &
gw_pid=$!
pids+=("$gw_pid")
wait_for_count "$work/host.log" 30 1 "Listening on port" || fail "the host did not start"
wait_for_count "$work/gateway.log" 10 1 "listening on" || fail "the gateway did not start"

joined=0
# Starts a player ($1 direct|relay, $2 name) and waits until the host logs it in; prints the time.
join() {
  local how="$1" name="$2" start
  start="$(now)"
  if [ "$how" = direct ]; then
    "$game" "127.0.0.1:$host_port?Name=$name" -nullrhi -userdir="$work/$name" >"$work/$name.log" 2>&1 &
  else
    user_folder "$work/$name" "$name"
    SSL_CERT_FILE="$work/cert.pem" "$game" -nullrhi -userdir="$work/$name" \
      -JIRelay="wss://localhost:$gw_port/relay" >"$work/$name.log" 2>&1 &
  fi
  pids+=($!)
  joined=$((joined + 1))
  # Without the limits a flood holds every slot for half a minute: a join must not wait for it.
  wait_for_count "$work/host.log" 10 "$joined" "logged in" || fail "$name ($how) could not join during the attack"
  echo "$name joined ($how) in $(seconds_since "$start") s"
  # The announcement comes from the host's tick: it is still ticking.
  wait_for_count "$work/host.log" 10 1 "$name waddled in." || fail "the host did not announce $name"
}

most_pending() {
  grep -o "at most [0-9]* pending" "$work/host.log" | awk '{print $3}' | sort -n | tail -1
}

case "$mode" in
  oneway)
    "$attacker" oneway "$host_port" 70 30 40 127.0.0.10 >"$work/attacker.log" 2>&1 &
    pids+=($!)
    sleep 1
    join direct Dana
    join relay Rita
    # Right after the second round.
    wait_for_count "$work/attacker.log" 40 1 "^t=31 " || fail "the flood did not run its second round"
    join direct Dora
    join relay Rosa
    echo "figures: one round is $(awk '/^t=1 /{print $5}' "$work/attacker.log" | cut -d= -f2) bytes;" \
      "at most $(most_pending) peers pending at once (limit 16 of 64 slots)"
    ;;
  nohello)
    "$attacker" nohello "$host_port" 500 25 127.0.0.20 >"$work/attacker.log" 2>&1 &
    pids+=($!)
    sleep 3
    join direct Dana
    join relay Rita
    sleep 6
    join direct Dora
    join relay Rosa
    held="$(awk '{print $2}' "$work/attacker.log" | cut -d= -f2 | sort -n | tail -1)"
    dropped="$(tail -1 "$work/attacker.log" | awk '{print $4}' | cut -d= -f2)"
    echo "figures: the attacker held at most $held connected peers; $dropped of its peers were dropped;" \
      "at most $(most_pending) peers pending at once (limit 4 per address)"
    [ "$held" -le 4 ] || fail "one address held $held pending peers"
    ;;
  websockets)
    before="$(rss_kb "$gw_pid")"
    python3 "$here/silent_websockets.py" 127.0.0.1 "$gw_port" 511 --tls --source 127.0.0.30 --hold 14 \
      >"$work/silent.log" 2>&1 &
    silent=$!
    pids+=("$silent")
    sleep 3
    during="$(rss_kb "$gw_pid")"
    join relay Rita
    wait "$silent"
    cat "$work/silent.log"
    grep -q "accepted 16 refused 495" "$work/silent.log" || fail "the gateway let one address hold other than 16"
    grep -q "closed by the gateway 16 still open 0" "$work/silent.log" || fail "silent websockets were not closed"
    # Many addresses at once, then all gone: the memory goes back.
    python3 "$here/silent_websockets.py" 127.0.0.1 "$gw_port" 500 --tls --source 127.0.1.1 --sources 40 \
      --hold 2 >"$work/many.log" 2>&1 &
    many=$!
    pids+=("$many")
    sleep 1.5
    peak="$(rss_kb "$gw_pid")"
    wait "$many"
    cat "$work/many.log"
    sleep 4
    after="$(rss_kb "$gw_pid")"
    join relay Rosa
    lines="$(wc -l <"$work/gateway.log")"
    echo "figures: gateway memory ${before} kB before, ${during} kB with 511 silent websockets from one" \
      "address, ${peak} kB with 500 from 40 addresses, ${after} kB after they closed; $lines log lines"
    # AddressSanitizer keeps freed memory in quarantine: a sanitized gateway shows its figures only.
    if ! ldd "$gateway" 2>/dev/null | grep -q libasan; then
      [ "$after" -lt $((before + 12000)) ] || fail "the gateway kept ${after} kB after the connections closed"
    fi
    ;;
  *)
    echo "usage: attack.sh oneway|nohello|websockets <Icebound> <IceboundGateway> <net_attack>"
    exit 2
    ;;
esac
echo "attack $mode: all checks passed"
