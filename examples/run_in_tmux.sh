#!/bin/sh
# Runs the echo and progress demo in a detached tmux session of 80 columns
# and prints the pane twice while the bar is redrawn (the same line with a
# later count) and once after the demo has ended, so the drawing in place
# can be seen as a terminal shows it.
#   examples/run_in_tmux.sh BUILD_DIR
set -eu
build=${1:?usage: run_in_tmux.sh BUILD_DIR}
demo=$(cd "$build" && pwd)/examples/echo_progress_demo
session=vyr-demo-$$
tmux new-session -d -s "$session" -x 80 -y 12
trap 'tmux kill-session -t "$session" 2>/dev/null || true' EXIT
tmux send-keys -t "$session" "clear; $demo; echo exit=\$?" Enter
# Wait until the bar shows, then look twice.
for _ in $(seq 1 50); do
    tmux capture-pane -p -t "$session" | grep -q "Getting file info" && break
    sleep 0.2
done
echo "--- while the bar runs ---"
tmux capture-pane -p -t "$session" | sed '/^$/d'
sleep 1
echo "--- one second later ---"
tmux capture-pane -p -t "$session" | sed '/^$/d'
for _ in $(seq 1 100); do
    tmux capture-pane -p -t "$session" | grep -q "^exit=" && break
    sleep 0.2
done
echo "--- after the demo ---"
tmux capture-pane -p -t "$session" | sed '/^$/d'
