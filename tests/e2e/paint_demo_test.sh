#!/bin/sh
# Runs the paint demo on the sdl screen of an X server (started by xvfb-run), clicks into its
# window, resizes the screen window, types and scrolls, and quits with a key, checking
# screenshots and what the demo reports.
# Usage: paint_demo_test.sh DEMO ARTIFACT_DIR [BITS]: BITS 8 runs an 8-bit (palette) screen.
# Exit 77 when a needed tool is missing.
set -u
demo=$1
out=$2
bits=${3:-24}
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display (run under xvfb-run)"; exit 77; }
mkdir -p "$out"
rm -f "$out"/*.png "$out"/demo.log

fail() {
  echo "FAIL: $*"
  echo "--- demo output:"
  cat "$out/demo.log" 2>/dev/null
  kill "$pid" 2>/dev/null
  exit 1
}

# Waits (up to 20 s) until the demo's output has a line.
wait_for_line() {
  i=0
  while ! grep -qx "$1" "$out/demo.log" 2>/dev/null; do
    i=$((i + 1))
    [ $i -le 200 ] || fail "the demo never said \"$1\""
    kill -0 "$pid" 2>/dev/null || fail "the demo ended early"
    sleep 0.1
  done
}

# The colour of pixel x,y (from the top left) of a screenshot, as #RRGGBB.
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/p' | head -1
}

expect_pixel() {
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$1 at $2,$3: $got, expected $4 ($5)"
}

# Takes screenshot NAME once pixel x,y shows COLOUR (the screen shows a paint a little after the
# program made it), or after 10 s.
shot() {
  i=0
  while :; do
    import -window "$wid" "$out/$1" || fail "no screenshot $1"
    [ "$(pixel "$out/$1" "$2" "$3")" = "$4" ] && return
    i=$((i + 1))
    [ $i -le 50 ] || return
    sleep 0.2
  done
}

# Under the leak checker, what system libraries keep to the end is not the program's.
LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
PM_SCREEN=sdl:400x300x$bits "$demo" >"$out/demo.log" 2>&1 &
pid=$!
wait_for_line "painted 0"

# The screen window takes the title of the active window.
wid=$(timeout 20 xdotool search --sync --name '^Paint demo$' | head -1)
[ -n "$wid" ] || fail "no X window titled \"Paint demo\""

# The demo's window is at (40, 40) from the bottom left of the 400 x 300 desktop and 300 x 200
# large; X counts from the top, so a window point (x, y) is at (40 + x, 300 - 1 - 40 - y).
shot before.png 290 229 "#0000FF"
size=$(identify -format '%wx%h' "$out/before.png")
[ "$size" = "400x300" ] || fail "screen window is $size, expected 400x300"
expect_pixel "$out/before.png" 290 229 "#0000FF" "window background"
expect_pixel "$out/before.png" 110 209 "#FF0000" "filled rectangle"
expect_pixel "$out/before.png" 190 157 "#FFFF00" "bar"
expect_pixel "$out/before.png" 5 5 "$(pixel "$out/before.png" 395 295)" "desktop, both corners alike"
[ "$(pixel "$out/before.png" 5 5)" != "#0000FF" ] || fail "the desktop is the window's colour"
# The text: white on blue, no other colours (no anti-aliasing on the way to the screen).
colours=$(convert "$out/before.png" -crop 150x34+58+92 -depth 8 -format %c histogram:info:- | grep -c '#')
white=$(convert "$out/before.png" -crop 150x34+58+92 -depth 8 -format %c histogram:info:- | grep -c '#FFFFFF')
[ "$colours" -eq 2 ] && [ "$white" -eq 1 ] || fail "text area has $colours colours (white: $white), expected blue and white only"

# A click repaints the window green; the rectangle stays.
xdotool mousemove --window "$wid" 290 229 click 1
wait_for_line "painted 1"
shot clicked.png 290 229 "#00FF00"
expect_pixel "$out/clicked.png" 290 229 "#00FF00" "background after the click"
expect_pixel "$out/clicked.png" 110 209 "#FF0000" "rectangle after the click"

# Resizing the screen window resizes the desktop; the window stays at the bottom left.
xdotool windowsize "$wid" 500 400
i=0
while [ "$(grep -c '^painted 1$' "$out/demo.log")" -lt 2 ]; do
  i=$((i + 1))
  [ $i -le 100 ] || fail "no repaint after the resize"
  sleep 0.1
done
shot resized.png 290 329 "#00FF00"
size=$(identify -format '%wx%h' "$out/resized.png")
[ "$size" = "500x400" ] || fail "screen window is $size after the resize, expected 500x400"
expect_pixel "$out/resized.png" 290 329 "#00FF00" "background after the resize"
expect_pixel "$out/resized.png" 450 50 "$(pixel "$out/before.png" 5 5)" "desktop where the screen grew"

# Keys with Shift and Ctrl arrive as characters with their shift state; the wheel scrolls.
xdotool mousemove --window "$wid" 200 300 key shift+a ctrl+b
wait_for_line "char A shift"
wait_for_line "char b ctrl"
xdotool click 4 click 5
wait_for_line "vscroll 1"
wait_for_line "vscroll 2"

# The key q ends the program.
xdotool mousemove --window "$wid" 200 300 key q
i=0
while kill -0 "$pid" 2>/dev/null; do
  i=$((i + 1))
  [ $i -le 100 ] || fail "the demo did not end on the key q"
  sleep 0.1
done
wait "$pid"
status=$?
[ $status -eq 0 ] || fail "the demo ended with status $status"
echo "PASS (screenshots in $out)"
