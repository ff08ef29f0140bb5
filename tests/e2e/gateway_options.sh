#!/usr/bin/env bash
# The gateway's command line: help, refusal of what it does not know, loopback unless told
# otherwise, and a warning for plain websockets toward the network.
# Usage: gateway_options.sh <IceboundGateway>
set -u
gateway="$1"
source "$(dirname "$0")/lib.sh"

"$gateway" -help >"$work/help.log" 2>&1 || fail "-help failed"
for option in -listen= -host= -cert= -key= -portfile= -maxconnections= -maxperaddress= -idletimeout=; do
  grep -q -- "$option" "$work/help.log" || fail "-help does not describe $option"
done

# Refused with a clear error and status 2, and nothing is served.
check_refused() {  # check_refused <text in the error> <args...>
  local text="$1"
  shift
  "$gateway" "$@" >"$work/refused.log" 2>&1
  local status=$?
  [ "$status" -eq 2 ] || fail "\"$*\" gave status $status"
  grep -qF -- "$text" "$work/refused.log" || fail "\"$*\" did not say: $text"
}
check_refused 'unknown option "-lisen=127.0.0.1:1"' -lisen=127.0.0.1:1
check_refused 'unexpected argument "8443"' 8443
check_refused 'needs a value: -cert=FILE' -cert
check_refused '-cert= and -key= go together' -cert=x.pem
check_refused '-listen= needs an IPv4 address and a port' -listen=everywhere

serve() {  # serve <log> <args...>: starts the gateway until it has listened
  local log="$1"
  shift
  "$gateway" "$@" >"$work/$log" 2>&1 &
  gw_pid=$!
  pids+=("$gw_pid")
  wait_for_count "$work/$log" 10 1 "listening on\|cannot listen" || fail "the gateway did not start ($*)"
}
# Without -listen= it stays on loopback (on its default port 8443, unless that is taken here).
serve default.log -host=127.0.0.1:7777
kill "$gw_pid"
if grep -q "cannot listen" "$work/default.log"; then
  echo "port 8443 is taken on this machine: the default address was not checked"
else
  grep -q "listening on 127.0.0.1:8443 " "$work/default.log" || fail "without -listen= it does not stay on loopback"
fi
grep -qi "warning" "$work/default.log" && fail "plain websockets on loopback should not warn"
serve open.log -listen=0.0.0.0:0
grep -q "warning: plain websockets" "$work/open.log" || fail "no warning for plain websockets on 0.0.0.0"
echo "gateway options: all checks passed"
