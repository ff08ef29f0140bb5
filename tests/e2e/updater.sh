#!/usr/bin/env bash
# The updater script with real downloads over https from a local server: a good archive replaces
# the install and starts the new game; every bad one (wrong checksum, truncated, members that try
# to leave the game folder, links out, the player's saved data, no program, no download, an
# install that cannot be replaced) leaves the old install as it was, starts the old game (also one
# that runs from a build tree below the root) and leaves the reason in _update/failed.txt for the
# game to show.
# Usage: updater.sh <path of "Update Jolly Icebound.sh">
set -u
updater="$1"
work="$(mktemp -d /tmp/icebound-updater-XXXXXX)"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  chattr -R -i "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 || { echo "FAIL: no certificate"; exit 1; }
mkdir -p "$work/www"
python3 - "$work" >"$work/port" 2>"$work/server.log" <<'EOF' &
import functools, http.server, ssl, sys
work = sys.argv[1]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=work + "/www")
httpd = http.server.HTTPServer(("127.0.0.1", 0), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(work + "/cert.pem", work + "/key.pem")
httpd.socket = context.wrap_socket(httpd.socket, server_side=True)
print(httpd.server_address[1], flush=True)
httpd.serve_forever()
EOF
server=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port="$(cat "$work/port")"
[ -n "$port" ] || { echo "FAIL: no https server"; cat "$work/server.log"; exit 1; }
export CURL_CA_BUNDLE="$work/cert.pem"

# A game program that notes which version started, with which arguments.
fake_game() {  # <version>
  printf '#!/bin/sh\necho "%s $*" >> "%s/started.txt"\n' "$1" "$work"
}

# The installed old version: the program, its content, the player's saved data.
make_old_install() {  # <root> <archive name>
  local root="$1"
  rm -rf "$root"
  mkdir -p "$root/Config" "$root/Content" "$root/Saved/Config" "$root/_update"
  fake_game old >"$root/Icebound"
  chmod +x "$root/Icebound"
  echo "old content" >"$root/Content/old.txt"
  echo "https://127.0.0.1:$port/$2" >"$root/Config/Update.url"
  echo "[JollyIcebound]" >"$root/Saved/Config/GameUserSettings.ini"
  cp "$updater" "$root/_update/updater.sh"
}

# The new version's files in a folder, to pack.
make_new_tree() {  # <folder>
  mkdir -p "$1/Config" "$1/Content"
  fake_game new >"$1/Icebound"
  chmod +x "$1/Icebound"
  echo "new content" >"$1/Content/new.txt"
  echo "https://127.0.0.1:$port/next.tar.gz" >"$1/Config/Update.url"
}

publish() {  # <archive name>: its checksum beside it
  (cd "$work/www" && sha256sum "$1" >"$1.sha256")
}

# What the install holds, file by file (the updater's own folder aside).
snapshot() {
  (cd "$1" && find . -path ./_update -prune -o -print0 | sort -z | xargs -0 ls -ld --time-style=+ |
    awk '{$2=""; print}' && find . -path ./_update -prune -o -type f -print0 | sort -z | xargs -0 sha256sum)
}

# Runs the updater as the game does: from the copy, in _update, with a process id that has ended.
run_updater() {  # <root>
  rm -f "$work/started.txt"
  true &
  local pid=$!
  wait "$pid"
  (cd "$1/_update" && timeout 60 sh updater.sh "$1" "$pid" "-userdir=$work/user dir") 2>"$work/stderr.txt"
}

# --- a good update
root="$work/game"
make_old_install "$root" good.tar.gz
make_new_tree "$work/new"
tar -czf "$work/www/good.tar.gz" -C "$work/new" .
publish good.tar.gz
run_updater "$root"
[ "$(cat "$work/started.txt" 2>/dev/null)" = "new -userdir=$work/user dir" ] ||
  fail "good: the new game did not start ($(cat "$work/started.txt" 2>/dev/null)): $(cat "$work/stderr.txt")"
[ -f "$root/Content/new.txt" ] && [ ! -e "$root/Content/old.txt" ] || fail "good: content not replaced"
[ -f "$root/Saved/Config/GameUserSettings.ini" ] || fail "good: the saved data is gone"
[ ! -e "$root/_update/failed.txt" ] || fail "good: a failure was noted"
[ ! -e "$root/_update/stage" ] && [ ! -e "$root/_update/old" ] || fail "good: staging left behind"

# --- bad archives: each leaves the old install, starts the old game and says why
bad_case() {  # <name> <archive> <expected reason>
  local name="$1" archive="$2" reason="$3"
  make_old_install "$root" "$archive"
  local before
  before="$(snapshot "$root")"
  run_updater "$root"
  [ "$(cat "$work/started.txt" 2>/dev/null)" = "old -userdir=$work/user dir" ] ||
    fail "$name: the old game did not start again ($(cat "$work/started.txt" 2>/dev/null))"
  [ "$(snapshot "$root")" = "$before" ] || fail "$name: the install changed"
  [ "$(cat "$root/_update/failed.txt" 2>/dev/null)" = "$reason" ] ||
    fail "$name: reason '$(cat "$root/_update/failed.txt" 2>/dev/null)', expected '$reason'"
  [ ! -e "$root/_update/stage" ] && [ ! -e "$root/_update/old" ] || fail "$name: staging left behind"
  [ ! -e "$work/outside" ] || fail "$name: something was written outside the game folder"
  rm -rf "$work/outside"
}

cp "$work/www/good.tar.gz" "$work/www/badsum.tar.gz"
echo "0000000000000000000000000000000000000000000000000000000000000000  badsum.tar.gz" \
  >"$work/www/badsum.tar.gz.sha256"
bad_case "checksum" badsum.tar.gz "the download does not match its checksum"

head -c "$(($(stat -c %s "$work/www/good.tar.gz") / 2))" "$work/www/good.tar.gz" >"$work/www/cut.tar.gz"
publish cut.tar.gz
bad_case "truncated" cut.tar.gz "the download is damaged"
# A truncation inside the packed data that gzip still reads: the tar stream ends early.
tar -cf "$work/plain.tar" -C "$work/new" .
head -c 2000 "$work/plain.tar" | gzip >"$work/www/short.tar.gz"
publish short.tar.gz
bad_case "truncated tar" short.tar.gz "the download is damaged"

echo escaped >"$work/new/escape.txt"
tar -czf "$work/www/dotdot.tar.gz" -P -C "$work/new" --transform 's,^\./escape.txt,../../../outside,' .
publish dotdot.tar.gz
bad_case "member with .." dotdot.tar.gz "the download holds files outside the game folder"
tar -czf "$work/www/absolute.tar.gz" -P -C "$work/new" --transform "s,^\./escape.txt,$work/outside," .
publish absolute.tar.gz
bad_case "absolute member" absolute.tar.gz "the download holds files outside the game folder"
rm "$work/new/escape.txt"

# A link to outside, then a file written through it.
mkdir -p "$work/linked/Content"
cp -a "$work/new/." "$work/linked/"
rm -rf "$work/linked/Content"
ln -s "$work/outside" "$work/linked/Content"
mkdir -p "$work/through/Content"
echo evil >"$work/through/Content/evil.txt"
tar -cf "$work/link.tar" -C "$work/linked" .
tar -rf "$work/link.tar" -C "$work/through" ./Content/evil.txt
gzip -c "$work/link.tar" >"$work/www/through.tar.gz"
publish through.tar.gz
bad_case "write through a link" through.tar.gz "the download could not be unpacked completely"
# A link that points out by "..", with nothing behind it.
rm "$work/linked/Content"
ln -s ../../.. "$work/linked/Content"
tar -czf "$work/www/uplink.tar.gz" -C "$work/linked" .
publish uplink.tar.gz
bad_case "link out" uplink.tar.gz "the download holds links that point outside the game folder"

mkdir -p "$work/withsaved"
cp -a "$work/new/." "$work/withsaved/"
mkdir -p "$work/withsaved/Saved/Config"
echo "[JollyIcebound]" >"$work/withsaved/Saved/Config/GameUserSettings.ini"
tar -czf "$work/www/saved.tar.gz" -C "$work/withsaved" .
publish saved.tar.gz
bad_case "saved data" saved.tar.gz "the download would replace the player's saved data"

tar -czf "$work/www/noprogram.tar.gz" -C "$work/new" ./Content
publish noprogram.tar.gz
bad_case "no program" noprogram.tar.gz "the download holds no game program"

bad_case "no download" missing.tar.gz "the download failed"

# The install cannot be replaced half way (an entry that cannot be moved): all is put back.
if chattr +i "$work" 2>/dev/null && chattr -i "$work"; then
  make_old_install "$root" good.tar.gz
  before="$(snapshot "$root")"
  chattr +i "$root/Content"
  run_updater "$root"
  chattr -i "$root/Content"
  [ "$(cat "$work/started.txt" 2>/dev/null)" = "old -userdir=$work/user dir" ] ||
    fail "stuck entry: the old game did not start again"
  [ "$(snapshot "$root")" = "$before" ] || fail "stuck entry: the install changed"
  grep -q "could not be replaced" "$root/_update/failed.txt" 2>/dev/null || fail "stuck entry: no reason"
else
  echo "skipped: no immutable files on this file system"
fi

# A game that runs from elsewhere than the root (a build tree): a failed update starts that program
# again. The stand-in is a real program, as the updater learns the path from the running process.
mkdir -p "$work/tree/build/bin"
cat >"$work/fake.c" <<EOF
#include <stdio.h>
#include <string.h>
#include <unistd.h>
int main(int argc, char** argv) {
  if (argc > 1 && strcmp(argv[1], "--wait") == 0) {
    while (access("$work/release", F_OK) != 0) usleep(10000);
    return 0;
  }
  FILE* f = fopen("$work/started.txt", "a");
  fprintf(f, "tree %s\\n", argc > 1 ? argv[1] : "");
  fclose(f);
  return 0;
}
EOF
if cc -o "$work/tree/build/bin/Icebound" "$work/fake.c" 2>"$work/cc.txt"; then
  mkdir -p "$work/tree/Config" "$work/tree/_update"
  echo "https://127.0.0.1:$port/missing.tar.gz" >"$work/tree/Config/Update.url"
  cp "$updater" "$work/tree/_update/updater.sh"
  rm -f "$work/started.txt" "$work/release"
  "$work/tree/build/bin/Icebound" --wait &
  game=$!
  (cd "$work/tree/_update" && timeout 60 sh updater.sh "$work/tree" "$game" "-userdir=$work/user dir") \
    2>"$work/stderr.txt" &
  updating=$!
  sleep 0.5
  touch "$work/release"
  wait "$updating"
  [ "$(cat "$work/started.txt" 2>/dev/null)" = "tree -userdir=$work/user dir" ] ||
    fail "build tree: the running program did not start again ($(cat "$work/started.txt" 2>/dev/null))"
  [ "$(cat "$work/tree/_update/failed.txt" 2>/dev/null)" = "the download failed" ] || fail "build tree: no reason"
else
  fail "build tree: no C compiler for the stand-in program: $(cat "$work/cc.txt")"
fi

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "PASS: the updater replaces a good install and keeps the old one on every failure"
