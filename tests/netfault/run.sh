#!/usr/bin/env bash
# Play over a bad network, with real processes in network namespaces of this machine (needs root).
#
# A server namespace runs the host and the gateway (wss://, a certificate made here); four client
# namespaces run one player each, two through the gateway and two joining the host directly. Every
# client's link has 50 ms +- 10 ms of delay each way (vde_switch and wirefilter; the kernel has no
# netem), so 100 ms round trip with 20 ms jitter to the server, and loses 5 % of its packets each
# way (nftables). The players walk at random ("JIAutoWalk=") and chat ("JISay=") for a minute and
# then stand; every machine must then report the same tile for every penguin. Then one relay
# client is cut off for 10 s; it must come back by itself, under its own name.
#
# Prints the figures: join times, corrections per minute and the worst rubber band of each player,
# and how long the cut-off player took to leave the host and to be back after the network was.
# Usage: run.sh <Icebound> <IceboundGateway>
set -u
game="$(realpath "$1")"
gateway="$(realpath "$2")"
walk_seconds="${ICEBOUND_NETFAULT_WALK:-60}"
[ "$(id -u)" -eq 0 ] || { echo "netfault: needs root (network namespaces)"; exit 1; }
for tool in ip nft vde_switch wirefilter openssl python3; do
  command -v "$tool" >/dev/null || { echo "netfault: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

tag="icbnf$$"
source "$(dirname "$0")/../e2e/lib.sh"
groups=()
end_network() {
  for g in "${groups[@]}"; do kill -- "-$g" 2>/dev/null; done
  for f in "$work"/*.pid; do [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
  for ns in $(ip netns list | awk '{print $1}' | grep "^$tag-"); do ip netns del "$ns"; done
}
on_exit+=(end_network)

# ---- The network: one hub namespace with a bridge; a namespace per machine.
hub="$tag-hub"
ip netns add "$hub"
ip -n "$hub" link set lo up
ip -n "$hub" link add br0 type bridge
ip -n "$hub" link set br0 up

# add_machine NAME LAST_OCTET DELAY: a namespace with address 198.18.0.LAST on the hub's bridge;
# a DELAY (wirefilter's "ms+jitter") puts vde_switch and wirefilter between the machine and the bridge.
declare -A octet
add_machine() {
  local name="$1" last="$2" delay="$3" ns="$tag-$1"
  octet[$name]="$last"
  ip netns add "$ns"
  ip -n "$ns" link set lo up
  ip link add "$tag$last" type veth peer name "v$last" netns "$hub"
  ip link set "$tag$last" netns "$ns"
  ip -n "$ns" link set "$tag$last" name eth0
  ip -n "$ns" addr add "198.18.0.$last/24" dev eth0
  ip -n "$ns" link set eth0 up
  if [ -z "$delay" ]; then
    ip -n "$hub" link set "v$last" master br0 up
    return
  fi
  ip -n "$hub" link add "b$last" type bridge
  ip -n "$hub" link set "b$last" up
  ip -n "$hub" link set "v$last" master "b$last" up
  ip -n "$hub" tuntap add dev "ta$last" mode tap
  ip -n "$hub" tuntap add dev "tb$last" mode tap
  ip -n "$hub" link set "ta$last" master "b$last" up
  ip -n "$hub" link set "tb$last" master br0 up
  mkdir -p "$work/vde$last"
  ip netns exec "$hub" vde_switch --daemon --hub --tap "ta$last" --sock "$work/vde$last/sw" \
    --pidfile "$work/vde$last.pid" </dev/null >"$work/vde$last.out" 2>&1 || fail "vde_switch did not start"
  for _ in $(seq 50); do [ -e "$work/vde$last/sw/ctl" ] && break; sleep 0.1; done
  ip netns exec "$hub" setsid -f sh -c "echo \$\$ >'$work/wf$last.group'; sleep infinity | \
    wirefilter -v '$work/vde$last/sw:tap://tb$last' -d '$delay'" </dev/null >"$work/wf$last.out" 2>&1
  for _ in $(seq 50); do [ -s "$work/wf$last.group" ] && break; sleep 0.1; done
  groups+=("$(cat "$work/wf$last.group")")
}

# Loss and partitions act in the hub's bridges, on the machine's end of its link, so that its
# own sockets see nothing of them (a dropped send would otherwise fail at once).
link_of() { echo "v${octet[$1]}"; }
set_loss() {
  local link
  link="$(link_of "$1")"
  ip netns exec "$hub" nft -f - <<EOF
table bridge loss_$link {
  chain forward { type filter hook forward priority 0; iifname "$link" numgen random mod 100 < $2 drop; \
    oifname "$link" numgen random mod 100 < $2 drop; }
}
EOF
}
# Cuts a machine off the network, or lets it back.
partition() {
  local link
  link="$(link_of "$1")"
  ip netns exec "$hub" nft -f - <<EOF
table bridge cut_$link {
  chain forward { type filter hook forward priority -10; iifname "$link" drop; oifname "$link" drop; }
}
EOF
}
heal() { ip netns exec "$hub" nft delete table bridge "cut_$(link_of "$1")"; }

add_machine server 1 ""
players=(Ann Bob Cid Dee)
for i in 0 1 2 3; do
  add_machine "${players[$i]}" $((11 + i)) "50+10"
  set_loss "${players[$i]}" 5
done

# The round trip as a player sees it, before anyone plays.
ip netns exec "$tag-server" python3 -c '
import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("0.0.0.0", 9)); s.settimeout(6)
try:
    while True:
        d, a = s.recvfrom(64); s.sendto(d, a)
except OSError: pass' &
echo_pid=$!
rtt="$(ip netns exec "$tag-Ann" python3 -c '
import socket, time; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); r=[]
for i in range(40):
    t=time.time(); s.sendto(str(i).encode(), ("198.18.0.1", 9))
    while True:
        s.settimeout(max(0.01, t + 0.5 - time.time()))
        try: d, _ = s.recvfrom(64)
        except OSError: break
        if d == str(i).encode(): r.append((time.time()-t)*1000); break
r.sort(); print("%.0f ms median, %.0f to %.0f ms, %d of 40 lost" % (r[len(r)//2], r[1], r[-2], 40-len(r)))')"
kill "$echo_pid" 2>/dev/null
echo "round trip to the server: $rtt"

# ---- The server: host and gateway.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=icebound-netfault" \
  -addext "subjectAltName=IP:198.18.0.1" -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 ||
  fail "openssl could not make a certificate"
ip netns exec "$tag-server" "$game" "Lobby?listen?Port=7777" -nullrhi -JIHostOnly -userdir="$work/host" \
  >"$work/host.log" 2>&1 &
pids+=($!)
ip netns exec "$tag-server" "$gateway" -listen=0.0.0.0:8443 -host=127.0.0.1:7777 -cert="$work/cert.pem" \
  -key="$work/key.pem" >"$work/gateway.log" 2>&1 &
pids+=($!)
wait_for_count "$work/host.log" 30 1 "Listening on port" || fail "the host did not start"
wait_for_count "$work/gateway.log" 10 1 "listening on" || fail "the gateway did not start"

# ---- The players: Ann and Bob through the gateway, Cid and Dee directly.
declare -A client_pid
start_player() {
  local name="$1" how="$2" folder="$work/$1"
  mkdir -p "$folder/Saved/Config"
  printf '[JollyIcebound]\nName=%s\n' "$name" >"$folder/Saved/Config/GameUserSettings.ini"
  local say="-JISay=Hello from $name|brr it is cold|who has the fish"
  if [ "$how" = relay ]; then
    ip netns exec "$tag-$name" env SSL_CERT_FILE="$work/cert.pem" "$game" -nullrhi -userdir="$folder" \
      -JIRelay=wss://198.18.0.1:8443/relay "-JIAutoWalk=$walk_seconds" "$say" >"$work/$name.log" 2>&1 &
  else
    ip netns exec "$tag-$name" "$game" "198.18.0.1:7777?Name=$name" -nullrhi -userdir="$folder" \
      "-JIAutoWalk=$walk_seconds" "$say" >"$work/$name.log" 2>&1 &
  fi
  client_pid[$name]=$!
  pids+=($!)
}
joined=0
for i in 0 1 2 3; do
  name="${players[$i]}"
  how=direct
  [ "$i" -lt 2 ] && how=relay
  start="$(now)"
  start_player "$name" "$how"
  joined=$((joined + 1))
  wait_for_count "$work/host.log" 60 "$joined" "logged in" || fail "$name ($how) could not join"
  echo "$name joined ($how) in $(seconds_since "$start") s"
done
walk_end="$(now)"

# ---- A minute of play, then everyone stands; every machine must report the same tiles.
sleep "$walk_seconds"
declare -A rest_mark
logs=(host "${players[@]}")
for l in "${logs[@]}"; do rest_mark[$l]="$(count_of "$work/$l.log" "Penguins at rest")"; done
for l in "${logs[@]}"; do
  wait_for_count "$work/$l.log" 30 $((rest_mark[$l] + 1)) "Penguins at rest" ||
    fail "$l never saw every penguin stand still after the walk"
done
# A late request or correction would bring one more line: wait until no machine writes one for 4 s.
settled=""
for _ in $(seq 8); do
  now_counts="$(for l in "${logs[@]}"; do count_of "$work/$l.log" "Penguins at rest"; done | tr '\n' ' ')"
  [ "$now_counts" = "$settled" ] && break
  settled="$now_counts"
  sleep 4
done
reference="$(grep "Penguins at rest" "$work/host.log" | tail -1 | sed 's/.*Penguins at rest://')"
echo "host: $reference"
for name in "${players[@]}"; do
  [[ "$reference" == *" $name "* ]] || fail "the host does not list $name"
done
for name in "${players[@]}"; do
  view="$(grep "Penguins at rest" "$work/$name.log" | tail -1 | sed 's/.*Penguins at rest://')"
  [ "$view" = "$reference" ] || fail "$name sees$view where the host has$reference"
done
echo "every machine agrees on every penguin's tile"
total=0
span=0
worst=0
for name in "${players[@]}"; do
  line="$(grep "Prediction of $name:" "$work/$name.log" | tail -1)"
  [ -n "$line" ] || fail "$name logged no prediction figures"
  echo "${line#*Display: }"
  c="$(sed -E 's/.*: ([0-9]+) corrections in ([0-9]+) s.*worst rubber band ([0-9]+) units.*/\1 \2 \3/' <<<"$line")"
  read -r corrections seconds snap <<<"$c"
  total=$((total + corrections))
  span=$((span + seconds))
  [ "$snap" -gt "$worst" ] && worst="$snap"
done
per_minute="$(python3 -c "print('%.2f' % ($total * 60.0 / max($span, 1)))")"

# ---- Ann (through the gateway) is cut off for 10 s and must come back as Ann.
before_left="$(count_of "$work/host.log" "Ann left.")"
before_in="$(count_of "$work/host.log" "Ann waddled in.")"
cut_at="$(now)"
partition Ann
wait_for_count "$work/host.log" 20 $((before_left + 1)) "Ann left." || fail "the host kept Ann while cut off"
left_after="$(seconds_since "$cut_at")"
sleep "$(python3 -c "print(max(0.0, 10.0 - $left_after))")"
heal Ann
back_at="$(now)"
wait_for_count "$work/host.log" 60 $((before_in + 1)) "Ann waddled in." || fail "Ann did not come back by herself"
back_after="$(seconds_since "$back_at")"
grep -q "Ann2" "$work/host.log" && fail "Ann came back under another name"
kill -0 "${client_pid[Ann]}" 2>/dev/null || fail "Ann's game ended"

echo "figures: round trip $rtt; corrections $total in $span player-seconds ($per_minute a minute per player);" \
  "worst rubber band $worst units; a cut-off relay client left the host after $left_after s and was" \
  "back as itself $back_after s after the network returned"
echo "netfault: all checks passed"
