#!/bin/sh
# Drives the controls demo: the tool bar's tile button, typing into the decimal spin field, the
# status line's unit button, and the stop button of the worker's progress bar; then checks what
# the demo reports and the pixels of its screenshots, and keeps the screenshots.
#   controls_demo_test.sh --headless DEMO DIR   the demo's own script on the headless screen
#   controls_demo_test.sh --x DEMO DIR          xdotool on the sdl screen (under xvfb-run)
# Exit 77 when a needed tool is missing.
set -u
mode=$1
demo=$2
out=$3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.ppm "$out"/demo.log
log=$out/demo.log
. "$(dirname "$0")/e2e_lib.sh"

command -v convert >/dev/null 2>&1 || { echo "SKIP: ImageMagick's convert is not installed"; exit 77; }

# The colour (RRGGBB) of a screenshot at a point the demo named ("pixel NAME X Y").
pixel_of() {
  set -- "$1" $(grep "^pixel $2 " "$out/demo.log" | tail -1 | cut -d' ' -f3-)
  [ $# -eq 3 ] || fail "the demo never named pixel \"$2\""
  pixel "$@"
}
expect_pixel() {  # SHOT NAME COLOUR...
  shot=$1 name=$2
  shift 2
  got=$(pixel_of "$out/$shot.png" "$name")
  for want in "$@"; do [ "$got" = "$want" ] && return 0; done
  fail "pixel $name of $shot is $got, not $*"
}

check_state() {
  for line in "tiled=4" "typed 325" "units=1" "stop pressed" "spin=325" "exit"; do
    grep -qx "$line" "$out/demo.log" || fail "the demo did not report \"$line\""
  done
  stopped=$(grep '^stopped=' "$out/demo.log" | cut -d= -f2)
  [ -n "$stopped" ] && [ "$stopped" -ge 30 ] && [ "$stopped" -lt 100 ] || fail "the bar stopped at \"$stopped\""
  # The tile picture's navy title bar on the tool bar.
  expect_pixel start tilepicture 000080
  # The four documents fill the client after tiling, each with its own colour.
  seen=""
  for c in 0 1 2 3; do
    got=$(pixel_of "$out/tiled.png" doc$c)
    echo "$seen" | grep -q "$got" && fail "two documents show $got at their centres"
    seen="$seen $got"
  done
  # The progress bar: inverted from the left, button face past the end.
  expect_pixel progress barfilled 333333
  expect_pixel progress barempty CCCCCC
}

if [ "$mode" = "--headless" ]; then
  PM_SCREEN=headless:800x600x24 timeout 60 "$demo" --script --shots "$out" >"$out/demo.log" 2>&1
  status=$?
  [ $status -eq 0 ] || fail "the demo ended with status $status"
  for s in start tiled typed progress end; do
    [ -s "$out/$s.ppm" ] || fail "no screenshot $s"
    convert "$out/$s.ppm" "$out/$s.png" && rm -f "$out/$s.ppm"
  done
  check_state
  echo "PASS (screenshots in $out)"
  exit 0
fi

need_x
PM_SCREEN=sdl:800x600 "$demo" >"$out/demo.log" 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^Controls demo$' | head -1)
[ -n "$wid" ] || fail "no X window titled \"Controls demo\""

set -- $(at tile)
import -window "$wid" "$out/start.png" || fail "no screenshot"
xdotool mousemove --window "$wid" "$1" "$2" click 1
at spin >/dev/null
sleep 0.3
import -window "$wid" "$out/tiled.png"
sep=$(grep '^sep ' "$out/demo.log" | cut -c5)
xdotool type "3${sep}25"
set -- $(at units)
import -window "$wid" "$out/typed.png"
xdotool mousemove --window "$wid" "$1" "$2" click 1
set -- $(at stop)
sleep 0.2
import -window "$wid" "$out/progress.png"
xdotool mousemove --window "$wid" "$1" "$2" click 1
wait_exit "the stop"
import -window root "$out/end.png" 2>/dev/null
check_state
echo "PASS (screenshots in $out)"
