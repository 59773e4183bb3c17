#!/bin/sh
# The prompt at a real terminal: vornkit repl runs in tmux, keys are typed
# into it with send-keys and the screen is read back with capture-pane.
# Exits 77 (skipped) when tmux is not installed.
vornkit=$1
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: the prompt is not tried at a terminal"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vornkit-tmux.XXXXXX")
socket="$work/tmux"
trap 'tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT

keys() { tmux -S "$socket" send-keys -t repl "$@"; }
screen() { tmux -S "$socket" capture-pane -p -t repl; }
# Waits up to 10 s for a line of the screen that is exactly $1.
wait_for() {
  tries=0
  while [ $tries -lt 100 ]; do
    screen | grep -qxF -- "$1" && return 0
    sleep 0.1
    tries=$((tries + 1))
  done
  echo "never on the screen: $1"
  echo "--- the screen:"
  screen
  exit 1
}
# How many lines of the screen are exactly $1.
count() { screen | grep -cxF -- "$1"; }

tmux -S "$socket" new-session -d -s repl -x 100 -y 40 \
  "env XDG_STATE_HOME='$work/state' '$vornkit' repl" || exit 1
wait_for "vorn>"

# The stack persists and is shown after each line.
keys '1 int 2 int "abc"' Enter
wait_for '<3> 1 2 "abc"'
# A string left open goes on in the next line.
keys '; "open' Enter
wait_for '...' # the prompt of a line that goes on (capture-pane drops its blanks)
keys 'end"' Enter
wait_for '<1> "open\nend"'
# Editing: the cursor goes back to mend a word before the line runs.
keys '; y 9 = ; y $ int 1 + printn' Left l Enter
wait_for '10'
# History: Up brings that line back.
keys Up Enter
tries=0
while [ "$(count 10)" -lt 2 ] && [ $tries -lt 100 ]; do sleep 0.1; tries=$((tries + 1)); done
[ "$(count 10)" -ge 2 ] || { echo "Up did not bring the line back"; screen; exit 1; }
# Ctrl-C stops a line that runs for ever; the session and its variables stay.
keys '{ 1 } { 1 } while' Enter
sleep 0.5
keys C-c
wait_for 'interrupted'
keys 'y $ 33 + println' Enter
wait_for '42'
# Ctrl-C on a line being typed drops it.
keys 'half typed' C-c
keys '"dropped" println' Enter
wait_for 'dropped'
# Ctrl-D ends the session, and the history is in the state directory.
keys C-d
tries=0
while tmux -S "$socket" has-session -t repl 2>/dev/null && [ $tries -lt 100 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
if tmux -S "$socket" has-session -t repl 2>/dev/null; then
  echo "Ctrl-D did not end the session"
  exit 1
fi
grep -q 'printn\|println' "$work/state/vornkit/history" || {
  echo "no history in $work/state/vornkit/history"
  exit 1
}
echo "the prompt works at a terminal"
