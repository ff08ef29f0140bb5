# Shared by the end-to-end scripts: a scratch folder, the programs they start, waiting for log
# lines and free ports. Source it after setting "$@"; it sets work, pids and an EXIT trap.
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

free_port() {
  python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.'"$1"'); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# A self-signed certificate for localhost and 127.0.0.1: make_certificate <cert> <key>
make_certificate() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -keyout "$2" -out "$1" >/dev/null 2>&1
}
