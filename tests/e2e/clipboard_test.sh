#!/bin/sh
# The desktop's clipboard and the layer's meet through the sdl screen: text copied on the desktop
# is the layer's CF_TEXT, and text the layer puts there can be pasted on the desktop.
#   clipboard_test.sh PROGRAM
set -u
program=$1
command -v xclip >/dev/null 2>&1 || { echo "xclip is not installed: skipped"; exit 77; }
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
printf 'copied on the desktop' | xclip -selection clipboard -loops 10 &
sleep 0.5
out=$runtime/out
XDG_RUNTIME_DIR=$runtime PM_SCREEN=sdl "$program" "pasted on the desktop" >"$out" 2>&1 &
pid=$!
# Wait for the program to put its text on the clipboard, then read it as any desktop program does.
i=0
while ! grep -q '^set:' "$out" 2>/dev/null && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
pasted=$(timeout 5 xclip -selection clipboard -o 2>/dev/null)
wait $pid
status=0
grep -q '^layer clipboard: copied on the desktop$' "$out" || { echo "FAIL: the layer did not see the desktop's text"; status=1; }
grep -q '^set: 1$' "$out" || { echo "FAIL: the layer could not set its text"; status=1; }
[ "$pasted" = "pasted on the desktop" ] || { echo "FAIL: the desktop read '$pasted'"; status=1; }
cat "$out"
exit $status
