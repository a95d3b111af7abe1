#!/bin/sh
# Runs a test program on the X server that xvfb-run started, with openbox
# managing its windows: which window is active after a dialog closes is the
# window manager's decision, and the offscreen platform has none.
set -u
folder=$(mktemp -d)
mkfifo "$folder/started"
# openbox runs its start-up command once it manages the screen.
openbox --sm-disable --startup "sh -c 'echo started > $folder/started'" >"$folder/openbox.log" 2>&1 &
wm=$!
read -r _ <"$folder/started"
"$@"
status=$?
kill "$wm"
wait "$wm" 2>/dev/null
rm -rf "$folder"
exit "$status"
