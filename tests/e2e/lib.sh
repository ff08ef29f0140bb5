# Shared by the end-to-end scripts: a scratch folder, the programs they start, waiting for log
# lines and free ports. Source it after setting "$@"; it sets work, pids and an EXIT trap. On exit
# it ends every process in pids, runs the commands in on_exit and removes work (kept, and named,
# when ICEBOUND_KEEP_LOGS is set).
work="$(mktemp -d /tmp/icebound-e2e-XXXXXX)"
pids=()
on_exit=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for c in "${on_exit[@]}"; do eval "$c"; done
  wait 2>/dev/null
  if [ -n "${ICEBOUND_KEEP_LOGS:-}" ]; then echo "logs kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.log; do echo "--- $f"; tail -n 40 "$f"; done
  exit 1
}

# Number of lines of file $1 matching $2.
count_of() { grep -c -- "$2" "$1" 2>/dev/null || true; }

# Waits up to $2 seconds until file $1 holds at least $3 lines matching $4.
wait_for_count() {
  local file="$1" seconds="$2" count="$3" pattern="$4" waited=0
  while [ "$waited" -lt $((seconds * 10)) ]; do
    [ "$(count_of "$file" "$pattern")" -ge "$count" ] && return 0
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

# Waits up to $2 seconds for process $1 to end; its exit status lands in $exit_status.
wait_for_exit() {
  local pid="$1" seconds="$2" waited=0
  while kill -0 "$pid" 2>/dev/null; do
    [ "$waited" -ge $((seconds * 10)) ] && return 1
    sleep 0.1
    waited=$((waited + 1))
  done
  wait "$pid"
  exit_status=$?
  return 0
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
now() { date +%s.%N; }
# Seconds, with two decimals, since a time taken with now.
seconds_since() { python3 -c "import sys; print('%.2f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$1" "$(now)"; }

free_port() {
  python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.'"$1"'); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# A self-signed certificate for localhost and 127.0.0.1: make_certificate <cert> <key>
make_certificate() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -keyout "$2" -out "$1" >/dev/null 2>&1
}

# Resident memory of process $1 in kB.
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

# A player's saved name in a fresh user folder: user_folder <folder> <name>
user_folder() {
  mkdir -p "$1/Saved/Config"
  printf '[JollyIcebound]\nName=%s\n' "$2" >"$1/Saved/Config/GameUserSettings.ini"
}
