#!/usr/bin/env bash
# The package's removal step (the built postrm) in a scratch root given as DPKG_ROOT, with users of its own in
# its etc/passwd: on purge the data of a user whose Tavro is not running goes (the two folders, and the catalogue's
# names in a models folder of their own, never their other files there), the data of a user whose Tavro runs (it
# holds the single-instance lock) stays whole, a user without a home folder is skipped; "remove" and "upgrade"
# delete nothing. Deleting as each user needs root to make those users' files: skipped otherwise.
#
#   tests/install/purge_test.sh POSTRM
set -euo pipefail
postrm=$1
[[ $(id -u) == 0 ]] || { echo "purge_test: needs root (skipped)"; exit 77; }
root=$(mktemp -d)
chmod 0755 "$root"  # the users walk through it to their homes, as through /
# The step runs itself again as each user, who must be able to read it wherever the build tree stands (a clone in
# a private folder): it runs from the scratch root, as dpkg runs it from its own readable folder.
cp "$postrm" "$root/postrm"
postrm=$root/postrm
holder= profile_holder=
cleanup() {
  for pid in $holder $profile_holder; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "purge_test: $*" >&2; exit 1; }

# Users: ana (Tavro not running, models in a folder of her own), ben (Tavro running), cid (no home folder), dan (a
# Tavro with a settings file of its own running: it holds only the web profile's lock).
mkdir -p "$root/etc" "$root/srv"
# Like /tmp: each user may remove a folder of their own there.
chmod 1777 "$root/srv"
cat > "$root/etc/passwd" <<'PASSWD'
root:x:0:0:root:/root:/bin/bash
ana:x:47101:47101::/home/ana:/bin/sh
ben:x:47102:47102::/home/ben:/bin/sh
cid:x:47103:47103::/home/cid:/bin/sh
dan:x:47104:47104::/home/dan:/bin/sh
PASSWD
# user_data NAME UID SETTINGS: the user's two folders, the settings text (naming /srv/NAME-models), and that folder
# with a catalogue component, a part file and a file of the user's own.
user_data() {
  local home=$root/home/$1
  mkdir -p "$home/.config/tavro" "$home/.local/share/tavro/webengine" "$root/srv/$1-models/kokoro-82m-v1.0"
  printf '%s\n' "$3" > "$home/.config/tavro/config.json"
  : > "$home/.local/share/tavro/webengine.lock"
  echo weights > "$root/srv/$1-models/kokoro-82m-v1.0/model.onnx"
  echo part > "$root/srv/$1-models/gemma-4-E2B_q4_0-it.gguf.part"
  echo mine > "$root/srv/$1-models/notes.txt"
  echo mine > "$home/keep.txt"
  chown -R "$2:$2" "$home" "$root/srv/$1-models"
}
# The settings name the folder as the program writes it, and with JSON escapes and a duplicate (the last counts).
user_data ana 47101 '{"models_dir": " /srv/ana-models/ ", "ui_language": "en"}'
user_data ben 47102 '{"models_dir": "/elsewhere", "hotkeys": {"models_dir": 1}, "models_dir": "\/srv\/ben\u002dmodels"}'
user_data dan 47104 '{}'
mkdir -p "$root/run/user/47102/tavro"
: > "$root/run/user/47102/tavro/instance.lock"
# ben's running Tavro: a process that holds the lock as the program does, and nothing else.
(exec 9<"$root/run/user/47102/tavro/instance.lock" && flock -x 9 && exec sleep 600) &
holder=$!
(exec 9<"$root/home/dan/.local/share/tavro/webengine.lock" && flock -s 9 && exec sleep 600) &
profile_holder=$!
for lock in /run/user/47102/tavro/instance.lock /home/dan/.local/share/tavro/webengine.lock; do
  for _ in $(seq 100); do
    flock -n -x "$root$lock" true 2>/dev/null || break
    sleep 0.05
  done
done

# kept PATH...: every path is still there.
kept() { for path in "$@"; do [[ -e $root$path ]] || fail "$path was deleted"; done; }
gone() { for path in "$@"; do [[ ! -e $root$path ]] || fail "$path is still there"; done; }
all_data=(/home/ana/.config/tavro /home/ana/.local/share/tavro /srv/ana-models/kokoro-82m-v1.0
  /srv/ana-models/gemma-4-E2B_q4_0-it.gguf.part /home/ben/.config/tavro /home/ben/.local/share/tavro
  /srv/ben-models/kokoro-82m-v1.0)

for step in remove upgrade; do
  DPKG_ROOT=$root sh "$postrm" "$step" || fail "postrm $step ended with $?"
  kept "${all_data[@]}"
done

DPKG_ROOT=$root sh "$postrm" purge 2>"$root/purge.log" || fail "postrm purge ended with $?"
gone /home/ana/.config/tavro /home/ana/.local/share/tavro /srv/ana-models/kokoro-82m-v1.0 \
  /srv/ana-models/gemma-4-E2B_q4_0-it.gguf.part
kept /home/ana/keep.txt /srv/ana-models/notes.txt /srv/ana-models
kept /home/ben/.config/tavro/config.json /home/ben/.local/share/tavro/webengine /srv/ben-models/kokoro-82m-v1.0 \
  /srv/ben-models/gemma-4-E2B_q4_0-it.gguf.part
kept /home/dan/.config/tavro/config.json /home/dan/.local/share/tavro/webengine
for user in ben dan; do
  grep -q "Tavro is running for $user" "$root/purge.log" || fail "no word about $user's running Tavro: $(cat "$root/purge.log")"
done

# Once ben's Tavro has ended, a second purge takes his data too, and his models folder once only the catalogue's
# entries are in it.
rm "$root/srv/ben-models/notes.txt"
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=
DPKG_ROOT=$root sh "$postrm" purge || fail "the second postrm purge ended with $?"
gone /home/ben/.config/tavro /home/ben/.local/share/tavro /srv/ben-models
kept /home/ben/keep.txt /srv
echo "purge_test: passed"
