#!/usr/bin/env bash
# scripts/play.sh on a machine without a display: host, gateway and a headless client come up, the
# host's console shows the client arriving, and one Ctrl-C (SIGINT to the script's process group,
# as a terminal sends it) ends all three within 2 s, the host logging the leave first.
# Usage: play_stack.sh <project folder> <build folder>
set -u
# Job control: the script starts with SIGINT as a terminal leaves it, not ignored.
set -m
project="$1"
build="$2"
source "$(dirname "$0")/lib.sh"

host_port="$(free_port SOCK_DGRAM)"
gw_port="$(free_port SOCK_STREAM)"
# With job control the script runs in a process group of its own: the terminal's foreground job.
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work" XDG_DATA_HOME="$work/data" ICEBOUND_BUILD_DIR="$build" \
  bash "$project/scripts/play.sh" --no-setup --port="$host_port" --gateway-port="$gw_port" \
  --userdir="$work/client" --name=Ann >"$work/play.log" 2>&1 &
play=$!
pids+=("$play")

wait_for_count "$work/play.log" 90 1 "^\[host\] .*Ann waddled in\." || fail "the host's console never showed the client"
[ -s "$work/data/Icebound/gateway/cert.pem" ] || fail "no certificate was made in the user folder"
grep -qx "Name=Ann" "$work/client/Saved/Config/GameUserSettings.ini" || fail "the client's name was not saved"
echo "play.sh brought up host, gateway and client"

pressed_at="$(now_ms)"
kill -INT -- "-$play"
wait_for_exit "$play" 2 || fail "play.sh still runs 2 s after Ctrl-C"
left="$(pgrep -f -- "-port=$host_port" || true)"
[ -z "$left" ] || fail "still running after Ctrl-C: $(ps -o cmd= -p "$(echo $left | tr ' ' ,)")"
echo "Ctrl-C ended everything in $(($(now_ms) - pressed_at)) ms"
grep -q "^\[host\] .*Ann left\." "$work/play.log" || fail "the host did not log the leave"
awk '/Ann left\./ { left = NR } /^\[host\] .*exit requested/ { stop = NR } END { exit !(left && left < stop) }' \
  "$work/play.log" || fail "the host was stopped before it saw the client leave"
echo "play stack: all checks passed"
