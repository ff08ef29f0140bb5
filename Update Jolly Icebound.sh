#!/bin/sh
# Updates Icebound, then starts it again; the player's name and settings stay in the user folder,
# which the update never touches.
# Arguments: the game's root folder, the game's process id, "-userdir=<folder>" or "".
# The game runs this from a copy in <root>/_update, which is also the working folder.
#
# The download address is the first line of <root>/Config/Update.url (https only). The archive is
# checked whole before anything of the install changes: its SHA-256 must match the one published
# beside it (<address>.sha256); it must list and unpack completely into a staging folder; no member
# may leave the game folder (absolute names, "..", links that point out, devices); it may not hold
# the player's "Saved" folder or this "_update" folder; and the game's program must be in it.
# Only then are the install's top-level entries replaced by the staged ones, each old one kept
# aside until all new ones are in place, so a failure puts the old install back.
# On any failure the reason goes to <root>/_update/failed.txt, which the game shows at its next
# start, and the old game starts again.
set -u
root=$1
pid=$2
useropt=${3-}
work=$root/_update
stage=$work/stage
old=$work/old
program=Icebound

# The program that runs now: after a failure it starts again, also when it lives elsewhere than
# the root (as in a build tree).
running=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
[ -n "$running" ] && [ -x "$running" ] || running=$root/$program

start_game() {  # <program>
  if [ -n "$useropt" ]; then
    exec "$1" "$useropt"
  else
    exec "$1"
  fi
}

fail() {
  echo "updater: $1" >&2
  printf '%s\n' "$1" > "$work/failed.txt"
  rm -rf "$stage" "$old"
  start_game "$running"
}

# Wait (at most a minute) for the game to quit.
i=0
while kill -0 "$pid" 2>/dev/null && [ "$i" -lt 600 ]; do
  sleep 0.1
  i=$((i + 1))
done
cd "$work" || fail "the updater's folder is missing"
rm -f failed.txt update.tar.gz update.sha256 members.txt
rm -rf "$stage" "$old"

url=$(head -n 1 "$root/Config/Update.url" 2>/dev/null || true)
case "$url" in
  https://*) ;;
  *) fail "no https address in Config/Update.url" ;;
esac

curl --fail --silent --show-error --location --proto '=https' --output update.tar.gz -- "$url" ||
  fail "the download failed"
curl --fail --silent --show-error --location --proto '=https' --output update.sha256 -- "$url.sha256" ||
  fail "the download's checksum could not be fetched"
expected=$(cut -d ' ' -f 1 update.sha256)
actual=$(sha256sum update.tar.gz | cut -d ' ' -f 1)
if [ -z "$expected" ] || [ "$expected" != "$actual" ]; then
  fail "the download does not match its checksum"
fi

# Every member's name, read to the end of the archive (a damaged archive fails here).
tar -tzf update.tar.gz > members.txt 2>/dev/null || fail "the download is damaged"
if grep -q -e '^/' -e '^\.\.$' -e '^\.\./' -e '/\.\./' -e '/\.\.$' members.txt; then
  fail "the download holds files outside the game folder"
fi
if grep -q -e '^\(\./\)*Saved\(/\|$\)' -e '^\(\./\)*_update\(/\|$\)' members.txt; then
  fail "the download would replace the player's saved data"
fi

mkdir -p "$stage" || fail "the staging folder could not be made"
tar -xzf update.tar.gz -C "$stage" --no-same-owner --no-same-permissions 2>/dev/null ||
  fail "the download could not be unpacked completely"
stage_real=$(realpath -- "$stage")
bad=$(find "$stage" -type l -exec sh -c '
  for l; do
    t=$(realpath -m -- "$l")
    case "$t" in "$0" | "$0"/*) ;; *) echo "$l" ;; esac
  done' "$stage_real" {} +)
[ -z "$bad" ] || fail "the download holds links that point outside the game folder"
[ -z "$(find "$stage" ! -type f ! -type d ! -type l)" ] || fail "the download holds special files"
if [ ! -f "$stage/$program" ] || [ ! -x "$stage/$program" ]; then
  fail "the download holds no game program"
fi

# Replace the install entry by entry; "$@" lists the entries handled so far.
restore() {
  for name; do
    if [ -e "$old/$name" ] || [ -L "$old/$name" ]; then
      rm -rf "${root:?}/$name"
      mv -- "$old/$name" "$root/$name"
    elif [ -e "$stage/$name" ] || [ -L "$stage/$name" ]; then
      : # never moved in
    else
      rm -rf "${root:?}/$name"
    fi
  done
}
mkdir -p "$old" || fail "the old version could not be kept aside"
set --
for entry in "$stage"/* "$stage"/.[!.]* "$stage"/..?*; do
  [ -e "$entry" ] || [ -L "$entry" ] || continue
  name=${entry##*/}
  set -- "$@" "$name"
  if [ -e "$root/$name" ] || [ -L "$root/$name" ]; then
    if ! mv -- "$root/$name" "$old/$name"; then
      restore "$@"
      fail "the old version could not be replaced"
    fi
  fi
  if ! mv -- "$entry" "$root/$name"; then
    restore "$@"
    fail "the new version could not be put in place"
  fi
done
rm -rf "$stage" "$old" update.tar.gz update.sha256 members.txt
start_game "$root/$program"
