#!/bin/sh
# Runs a test program on the X server that xvfb-run started, with openbox
# managing its windows: which window is active after a dialog closes is the
# window manager's decision, and the offscreen platform has none.
set -u
folder=$(mktemp -d)
fifo="$folder/state"
mkfifo "$fifo"
# openbox runs its start-up command once it manages the screen; an openbox
# that ends says so too (opened read-write, so that no reader is waited for).
{
  openbox --sm-disable --startup "sh -c 'echo started > $fifo'" >"$folder/openbox.log" 2>&1
  echo exited 1<>"$fifo"
} &
wm=$!
read -r state <"$fifo"
if [ "$state" != started ]; then
  echo "openbox did not start:" >&2
  cat "$folder/openbox.log" >&2
  wait "$wm"
  rm -rf "$folder"
  exit 1
fi
"$@"
status=$?
openbox --exit
wait "$wm"
rm -rf "$folder"
exit "$status"
