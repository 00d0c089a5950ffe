#!/bin/sh
# The inverting test pointer on the sdl screen, seen on a screenshot of the window: over red and
# over white, each quarter of it does its own thing, and the place it left shows the screen again.
#   sdl_pointer_invert.sh PROGRAM DIR
set -u
prog=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
log="$out/program.log"
. "$(dirname "$0")/../e2e/e2e_lib.sh"
need_x convert
PM_SCREEN=sdl:200x120 "$prog" >"$log" 2>&1 &
pid=$!
said ready
wid=$(timeout 20 xdotool search --sync --pid "$pid" | head -1)
[ -n "$wid" ] || fail "no window"

# The hot spot is the pointer's top left pel; its 8 x 8 quarters: inverting, black / clear, white.
check() {  # X Y BACKGROUND INVERTED SHOT
  xdotool mousemove --window "$wid" "$1" "$2"
  sleep 0.7
  import -window "$wid" "$out/$5.png" || fail "no screenshot $5"
  for q in "1 1 $4" "5 1 000000" "1 5 $3" "5 5 FFFFFF" "-1 1 $3" "9 5 $3"; do
    set -- "$1" "$2" "$3" "$4" "$5" $q
    got=$(pixel "$out/$5.png" $(($1 + $6)) $(($2 + $7)))
    [ "$got" = "$8" ] || fail "$5: pel +$6,+$7 of the pointer is $got, not $8"
  done
}
check 40 50 FF0000 00FFFF over-red
check 140 50 FFFFFF 000000 over-white
[ "$(pixel "$out/over-white.png" 41 51)" = FF0000 ] || fail "the pointer's old place was not drawn again"
kill "$pid"
wait "$pid" 2>/dev/null
echo PASS
