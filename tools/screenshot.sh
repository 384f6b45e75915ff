#!/usr/bin/env bash
# Makes docs/screenshot.png: purgolix run in a real terminal emulator (tmux, 80x25) on a
# copy of the example with a clean letter, the screen captured with its colours and drawn
# by tools/render_screen.py.
#   tools/screenshot.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
source=$PWD

need=()
for pkg in tmux python3-pil fonts-dejavu-core; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${need[@]}"
fi

cmake --preset release >/dev/null
cmake --build --preset release --target purgolix >/dev/null
bin=$source/build/release/purgolix

scratch=$(mktemp -d)
socket=purgolix-shot-$$
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
cp examples/PURGOLIX.CFG examples/BADWORDS.CTL examples/NOTICE.TXT "$scratch"
cp examples/CLEAN.TXT "$scratch/LETTER.TXT"
mkdir "$scratch/bin"
ln -s "$bin" "$scratch/bin/purgolix"

# A shell in the terminal; the run is typed at its prompt like a user would.
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s shot -c "$scratch" \
  "env -i HOME=$scratch TERM=tmux-256color LANG=C.UTF-8 PATH=$scratch/bin:/usr/bin:/bin \
   PS1='\$ ' bash --norc --noprofile -i"
capture() { tmux -L "$socket" capture-pane -t shot -e -p; }
wait_for() {
  for _ in $(seq 100); do
    capture | grep -q "$1" && return 0
    sleep 0.1
  done
  echo "screenshot: the screen never showed '$1':" >&2
  capture >&2
  exit 1
}
wait_for '^\$$'
tmux -L "$socket" send-keys -t shot 'purgolix' Enter
wait_for 'No Bad Words Found!'
sleep 0.5  # the shell's prompt after the run
capture >"$scratch/screen.txt"
cursor=$(tmux -L "$socket" display-message -p -t shot '#{cursor_x},#{cursor_y}')

mkdir -p "$(dirname "$out")"
/usr/bin/python3 tools/render_screen.py "$scratch/screen.txt" "$out" --cursor "$cursor"
echo "screenshot: $out"
