#!/bin/sh
# Runs the prompt demo in a detached tmux session of 100 columns and prints
# the pane at each step, so the questions can be seen as a terminal shows
# them: the coloured hint, asking again after "yes", the default taken on an
# empty answer, a password that does not show while typed, the echo after
# it on a new indented line; then Ctrl-D at the question, Ctrl-C at the
# password (the terminal shows typed text again afterwards), the demo with
# an empty standard input that is not a terminal, and the demo with -q.
#   examples/run_prompts_in_tmux.sh BUILD_DIR
set -eu
build=${1:?usage: run_prompts_in_tmux.sh BUILD_DIR}
demo=$(cd "$build" && pwd)/examples/echo_prompt_demo
session=vyr-prompts-$$
tmux new-session -d -s "$session" -x 100 -y 30
trap 'tmux kill-session -t "$session" 2>/dev/null || true' EXIT

screen() { tmux capture-pane -p -t "$session" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }
# Waits until the pane shows the text (at most 10 seconds).
wait_for() {
    for _ in $(seq 1 50); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.2
    done
    echo "!!! timed out waiting for: $1"
    screen
    exit 1
}
# Runs a command line in a cleared pane.
run() {
    tmux send-keys -t "$session" "clear; $1; echo exit=\$?" Enter
}
show() {
    echo "--- $1 ---"
    screen
}

run "$demo"
wait_for "Install the build?"
show "the question with its hint"
echo "--- the question's line with its colours (ESC shown as ^[) ---"
tmux capture-pane -p -e -t "$session" | grep -F "Install the build?" | cat -v
tmux send-keys -t "$session" "yes" Enter
sleep 0.5
show "after answering yes: asked again"
tmux send-keys -t "$session" Enter
wait_for "Password for the package server"
show "after an empty answer: the default, then the password prompt"
tmux send-keys -t "$session" "hunter2"
sleep 0.5
show "password typed, not yet entered: nothing shows"
tmux send-keys -t "$session" Enter
wait_for "exit="
show "after the password: the next echo on a new indented line"

run "$demo"
wait_for "Install the build?"
tmux send-keys -t "$session" C-d
wait_for "exit="
show "Ctrl-D at the question"

run "$demo"
wait_for "Install the build?"
tmux send-keys -t "$session" "y" Enter
wait_for "Password for the package server"
tmux send-keys -t "$session" "abc" C-c
wait_for "exit="
tmux send-keys -t "$session" "stty -a | tr ' ' '\\n' | grep -x -- '-\\?echo'" Enter
sleep 0.5
show "Ctrl-C at the password, then the terminal's echo setting"

run "$demo < /dev/null"
wait_for "exit="
show "empty standard input that is not a terminal"

run "$demo -q"
wait_for "Install the build?"
tmux send-keys -t "$session" "n" Enter
wait_for "exit="
show "quiet mode: only the warning and the question"
