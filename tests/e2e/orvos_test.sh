#!/bin/sh
# The program as a person meets it: start OrvOS, wait for its main frame, open each menu of the
# menu bar by keyboard and walk its items, checking on screenshots that the status line shows a
# help text for each item; open the tools window, close the program with Alt+F4; start it again
# and check that the main frame and the tools window came back where they were.
#   orvos_test.sh --x ORVOS DIR                 xdotool on the sdl screen (under xvfb-run)
#   orvos_test.sh --headless DRIVER ORVOS DIR   the same steps through the layer's test input
# Exit 77 when a needed tool is missing.
set -u
mode=$1
shift
if [ "$mode" = "--headless" ]; then
  driver=$1
  shift
fi
orvos=$1
out=$2
mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.ppm "$out"/*.log
profile="$out/user.ini"
rm -f "$profile"
export PM_USER_PROFILE="$profile"
export XDG_RUNTIME_DIR="$out/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
W=1024
H=768
# The main frame's first place, in desktop coordinates (origin bottom left), and where it is
# dragged to before the first run ends.
X0=40; Y0=120; CX=720; CY=560
DX=60; DY=40

. "$(dirname "$0")/e2e_lib.sh"
# Every run's output, since a failure in the second run may come from what the first stored.
fail() {
  echo "FAIL: $*"
  for f in "$out"/run*.log; do echo "--- $f:"; cat "$f"; done
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  exit 1
}
command -v convert >/dev/null 2>&1 || { echo "SKIP: convert is not installed"; exit 77; }

# The status line's message field of a frame at (x, y, cx, cy): a band above the bottom border.
status_crop() { # shot x y cx cy name
  top=$((H - $3 - 22))
  convert "$1" -crop "$(($4 / 2))x16+$(($2 + 6))+$top" +repage "$out/$6.png"
}
# True when the image holds dark (text) pixels.
has_text() { [ "$(convert "$1" -colorspace gray -format '%[fx:minima<0.3]' info:)" = 1 ]; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# The colour at (x, y from the top) of a shot as rrggbb.
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

printf '; Orvane profile. Lines are key=text, or key:hex=bytes for other data.\n\n[OrvOS]\nPosMain=0,%d,%d,%d,%d\n' \
  $X0 $Y0 $CX $CY >"$profile"

menus="File Edit Window Help"
items_File=8
items_Edit=2
items_Window=4
items_Help=3

check_menus() { # the shots menu-NAME-N.png of each menu: every item's help text shown, each its own
  for m in $menus; do
    eval n=\$items_$m
    prev=
    i=1
    while [ $i -le "$n" ]; do
      shot="$out/menu-$m-$i.png"
      [ -s "$shot" ] || fail "no screenshot of item $i of the $m menu"
      status_crop "$shot" $X0 $Y0 $CX $CY "status-$m-$i"
      has_text "$out/status-$m-$i.png" || fail "the status line is empty at item $i of the $m menu"
      [ -n "$prev" ] && same "$prev" "$out/status-$m-$i.png" && fail "the status line did not change at item $i of the $m menu"
      prev="$out/status-$m-$i.png"
      i=$((i + 1))
    done
  done
  status_crop "$out/ready.png" $X0 $Y0 $CX $CY status-ready
  has_text "$out/status-ready.png" || fail "the status line is empty after start-up"
  same "$out/status-ready.png" "$out/status-File-1.png" && fail "the status line shows no item help"
}

check_profile() {
  grep -q '^PosMain=0,'"$((X0 + DX)),$((Y0 - DY)),$CX,$CY"'$' "$profile" ||
    fail "PosMain not stored as the frame was left: $(grep PosMain "$profile")"
  grep -q '^PosTools=1,' "$profile" || fail "the open tools window was not stored: $(grep PosTools "$profile")"
}

# On the second start: the main frame's title bar where it was left, and the tools window back.
check_positions() {
  shot="$out/restarted.png"
  [ -s "$shot" ] || fail "no screenshot of the second start"
  y=$((H - (Y0 - DY) - CY + 10))
  tb=$(pixel "$shot" $((X0 + DX + 40)) $y)
  desk=$(pixel "$out/ready.png" 2 2)
  [ "$tb" != "$desk" ] || fail "no main frame title bar at its stored place ($tb)"
  set -- $(sed -n 's/^PosTools=1,\([-0-9]*\),\([-0-9]*\),\([0-9]*\),\([0-9]*\)$/\1 \2 \3 \4/p' "$profile")
  [ $# -eq 4 ] || fail "no stored tools window"
  t=$(pixel "$shot" $(($1 + $3 / 2)) $((H - $2 - $4 / 2)))
  [ "$t" != "$desk" ] || fail "the tools window did not come back at ($1,$2)"
}

to_png() { for f in "$out"/*.ppm; do [ -e "$f" ] && convert "$f" "${f%.ppm}.png" && rm -f "$f"; done; }

if [ "$mode" = "--headless" ]; then
  export PM_SCREEN=headless:${W}x${H}x24
  timeout 60 "$driver" "$orvos" "$out" first $DX $DY >"$out/run1.log" 2>&1 || fail "the first run ended with status $?"
  check_profile
  timeout 60 "$driver" "$orvos" "$out" second 0 0 >"$out/run2.log" 2>&1 || fail "the second run ended with status $?"
  to_png
  check_menus
  check_positions
  echo "PASS (screenshots in $out)"
  exit 0
fi

need_x

start() { # log
  PM_SCREEN=sdl:${W}x${H} "$orvos" >"$1" 2>&1 &
  pid=$!
  # The window's title follows the active window, and nothing may be active yet.
  wid=$(timeout 20 xdotool search --sync --pid "$pid" | head -1)
  [ -n "$wid" ] || fail "no X window of the program"
  sleep 2.5
}
shoot() { sleep 0.7; import -window "$wid" "$out/$1.png" || fail "no screenshot $1"; }

# The notice that no display module was bound, while there is none; without that box nothing
# makes the main frame active, so its client is clicked as a person would.
first_input() {
  if [ -e "$(dirname "$orvos")/OrvXDisp.so" ]; then
    xdotool mousemove --window "$wid" $((X0 + CX / 2)) $((H - Y0 - CY / 2)) click 1
  else
    xdotool key --window "$wid" Return
  fi
}

start "$out/run1.log"
shoot start
first_input
shoot ready
right=0
for m in $menus; do
  eval n=\$items_$m
  xdotool key --window "$wid" F10
  k=0
  while [ $k -lt $right ]; do xdotool key --window "$wid" Right; k=$((k + 1)); done
  xdotool key --window "$wid" Down
  shoot "menu-$m-1"
  i=2
  while [ $i -le "$n" ]; do
    xdotool key --window "$wid" Down
    shoot "menu-$m-$i"
    i=$((i + 1))
  done
  xdotool key --window "$wid" Escape Escape
  right=$((right + 1))
done
xdotool key --window "$wid" alt+w t
shoot tools
# The main frame dragged by its title bar, made active, and closed with Alt+F4.
tx=$((X0 + CX / 2)); ty=$((H - Y0 - CY + 8))
xdotool mousemove --window "$wid" $tx $ty mousedown 1 mousemove --window "$wid" $((tx + DX)) $((ty + DY)) mouseup 1
shoot moved
xdotool key --window "$wid" alt+F4
wait_exit Alt+F4 30
check_profile

start "$out/run2.log"
first_input
shoot restarted
xdotool key --window "$wid" F3
wait_exit F3 30
check_menus
check_positions

# Without its language module beside it: the box that says so, then exit code 1.
mkdir -p "$out/alone/bin"
cp "$orvos" "$out/alone/bin/OrvOS"
ln -sfn "$(cd "$(dirname "$orvos")/../lib" && pwd)" "$out/alone/lib"
PM_SCREEN=sdl:${W}x${H} "$out/alone/bin/OrvOS" >"$out/run3.log" 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --pid "$pid" | head -1)
[ -n "$wid" ] || fail "no X window of the program without its language module"
sleep 2.5
shoot no-language-module
xdotool key --window "$wid" Return
i=0
while kill -0 "$pid" 2>/dev/null; do
  i=$((i + 1))
  [ $i -le 100 ] || fail "the program without its language module did not end"
  sleep 0.1
done
wait "$pid"
status=$?
[ $status -eq 1 ] || fail "without its language module the program ended with $status, not 1"
echo "PASS (screenshots in $out)"
