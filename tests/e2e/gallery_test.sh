#!/bin/sh
# Drives the gallery: open the File menu, pick "Controls...", type into the entry field, tab to
# the slider, move it three steps with the keyboard and press Enter; then checks what the
# gallery reports and keeps the screenshots.
#   gallery_test.sh --headless GALLERY DIR   the gallery's own script on the headless screen
#   gallery_test.sh --x GALLERY DIR          xdotool on the sdl screen (under xvfb-run)
# Exit 77 when a needed tool is missing.
set -u
mode=$1
gallery=$2
out=$3
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.ppm "$out"/gallery.log
log=$out/gallery.log
. "$(dirname "$0")/e2e_lib.sh"

check_state() {
  for line in "entry=hello" "slider=3" "menu=101" "exit"; do
    grep -qx "$line" "$out/gallery.log" || fail "the gallery did not report \"$line\""
  done
}

if [ "$mode" = "--headless" ]; then
  PM_SCREEN=headless:800x600x24 timeout 60 "$gallery" --script --shots "$out" >"$out/gallery.log" 2>&1
  status=$?
  [ $status -eq 0 ] || fail "the gallery ended with status $status"
  check_state
  for s in main menu dialog typed; do
    [ -s "$out/$s.ppm" ] || fail "no screenshot $s"
    command -v convert >/dev/null 2>&1 && convert "$out/$s.ppm" "$out/$s.png" && rm -f "$out/$s.ppm"
  done
  echo "PASS (screenshots in $out)"
  exit 0
fi

need_x

PM_SCREEN=sdl:800x600 "$gallery" >"$out/gallery.log" 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^Gallery$' | head -1)
[ -n "$wid" ] || fail "no X window titled \"Gallery\""
import -window "$wid" "$out/main.png" || fail "no screenshot"

set -- $(at file)
xdotool mousemove --window "$wid" "$1" "$2" click 1
set -- $(at controls)
import -window "$wid" "$out/menu.png"
xdotool mousemove --window "$wid" "$1" "$2" click 1
set -- $(at entry)
import -window "$wid" "$out/dialog.png"
xdotool mousemove --window "$wid" "$1" "$2" click 1 type hello
at slider >/dev/null
xdotool key Tab Tab Tab Tab Tab Tab Right Right Right
sleep 0.5
import -window "$wid" "$out/typed.png"
xdotool key Return
wait_exit OK
check_state
echo "PASS (screenshots in $out)"
