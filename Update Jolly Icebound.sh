#!/bin/sh
# Updates Icebound in place, then starts it again; the player's name and settings stay in the user
# folder, which the update never touches.
# Arguments: the game's root folder, the game's process id, "-userdir=<folder>" or "".
# The game runs this from a copy in <root>/_update, which is also the working folder.
# The download address is the first line of <root>/Config/Update.url (https only); the archive is
# unpacked only when its SHA-256 matches the one published beside it (<address>.sha256).
set -eu
root=$1
pid=$2
useropt=${3-}

# Wait (at most a minute) for the game to quit.
i=0
while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 600 ]; do
  sleep 0.1
  i=$((i + 1))
done

url=$(head -n 1 "$root/Config/Update.url" 2>/dev/null || true)
case "$url" in
  https://*) ;;
  *) echo "updater: no https address in $root/Config/Update.url" >&2; exit 1 ;;
esac

curl --fail --silent --show-error --location --proto '=https' --output update.tar.gz -- "$url"
curl --fail --silent --show-error --location --proto '=https' --output update.sha256 -- "$url.sha256"
expected=$(cut -d ' ' -f 1 update.sha256)
actual=$(sha256sum update.tar.gz | cut -d ' ' -f 1)
if [ -z "$expected" ] || [ "$expected" != "$actual" ]; then
  echo "updater: the download does not match its checksum" >&2
  exit 1
fi
tar -xzf update.tar.gz -C "$root"

if [ -n "$useropt" ]; then
  exec "$root/Icebound" "$useropt"
else
  exec "$root/Icebound"
fi
