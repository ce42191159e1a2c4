#!/bin/bash
# Runs the terminal example (examples/terminal) as a user would, in a tmux
# pane of 80x25: types a name, confirms it in the menu, and checks that the
# program ended with status 0, gave the terminal back and printed the name.
#   terminal.sh PROGRAM WORKDIR
set -euo pipefail
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
server=vpinstall-$$
tmux_() { timeout 10 env -u TMUX tmux -L "$server" -f /dev/null "$@"; }
trap 'tmux_ kill-server >/dev/null 2>&1 || true' EXIT

cat >"$work/run.sh" <<SCRIPT
export TERM=tmux-256color LANG=C.UTF-8
unset LC_ALL LC_CTYPE NO_COLOR
timeout --foreground 60 "$program"
echo "[exit \$?]"
exec sleep 60
SCRIPT
tmux_ new-session -d -s c -x 80 -y 25 "sh $work/run.sh" \; set-option -s escape-time 0

screen() { tmux_ capture-pane -p -t c; }
# Waits up to 20 s for TEXT on the pane.
wait_for() {
  for _ in $(seq 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "terminal client: \"$1\" did not appear; the pane shows:" >&2
  screen >&2
  return 1
}

wait_for "Ваше имя:"
wait_for "Готово"
# One key at a time, as a person types.
for ch in И в а н; do
  tmux_ send-keys -t c -l "$ch"
  sleep 0.1
done
wait_for "Иван"
tmux_ send-keys -t c Enter  # ends the field; the menu starts on Готово
sleep 0.3
tmux_ send-keys -t c Enter  # Готово
wait_for "[exit 0]"
out=$(screen)
grep -qF "Введено: Иван" <<<"$out" || { echo "no \"Введено: Иван\" after the program:" >&2; echo "$out" >&2; exit 1; }
# The normal screen again, with the cursor shown.
state=$(tmux_ display-message -p -t c '#{alternate_on} #{cursor_flag}')
[ "$state" = "0 1" ] || { echo "the terminal was not given back: alternate_on cursor_flag = $state" >&2; exit 1; }
echo "terminal client: ended cleanly and printed the name"
