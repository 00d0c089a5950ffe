#!/bin/sh
# The single instance and the DDE server from outside: start OrvOS, start a second
# `OrvOS a.bmp b.gif` and check that it ends with 0 at once and that the first instance holds both
# documents (on the sdl screen also their pixels on a screenshot); then ImgSave and ImgClose through
# orvdde, checking the saved file and the answers.
#   dde_test.sh --x|--headless ORVOS ORVDDE DIR
# Exit 77 when a needed tool is missing.
set -u
mode=$1
orvos=$2
orvdde=$3
out=$4
rm -rf "$out"
mkdir -p "$out/run"
chmod 700 "$out/run"
export PM_USER_PROFILE="$out/user.ini"
export XDG_RUNTIME_DIR="$out/run"
log="$out/first.log"
. "$(dirname "$0")/e2e_lib.sh"
command -v convert >/dev/null 2>&1 || { echo "SKIP: convert is not installed"; exit 77; }
# The second start and orvdde run on the same kind of screen as the first instance, as a person's
# would: each opens it and ends right after the hand-off.
if [ "$mode" = "--x" ]; then
  need_x
  export PM_SCREEN=sdl:1024x768
  client_screen=sdl:320x200
else
  export PM_SCREEN=headless:1024x768x24
  client_screen=headless:320x200x24
fi

convert -size 120x90 xc:'#FF0000' "$out/a.bmp" || fail "no a.bmp"
convert -size 120x90 xc:'#0000FF' -fill '#FFFF00' -draw 'rectangle 0,0 9,9' -fill '#00FF00' -draw 'rectangle 10,0 19,9' -fill '#FF00FF' -draw 'rectangle 20,0 29,9' -alpha off "$out/b.gif" || fail "no b.gif"
cd "$out" || fail "no $out"

# orvdde's exit code for an execute string (0 positive, 1 negative, 2 no server, 124 stuck).
dde() { PM_SCREEN=$client_screen timeout 30 "$orvdde" --wait 20 "$1" >>"$out/orvdde.log" 2>&1; echo $?; }
# Waits (up to 20 s) until the execute string is answered with $2.
answered() {
  i=0
  while [ "$(dde "$1")" != "$2" ]; do
    i=$((i + 1))
    [ $i -le 100 ] || fail "\"$1\" was never answered with $2"
    sleep 0.2
  done
}

"$orvos" >"$log" 2>&1 &
pid=$!
answered "ImgActivate()" 1  # the server runs: no document has no name

PM_SCREEN=$client_screen "$orvos" a.bmp b.gif >"$out/second.log" 2>&1 &
second=$!
i=0
while kill -0 $second 2>/dev/null; do
  i=$((i + 1))
  [ $i -le 200 ] || { kill $second; fail "the second start did not end"; }
  sleep 0.1
done
wait $second || fail "the second start ended with an error: $(cat "$out/second.log")"
grep -q "^Info: NLS display module" "$out/second.log" && fail "the second start made a program of its own"
answered "ImgActivate('$out/a.bmp')" 0
answered "ImgActivate('$out/b.gif')" 0

# Each document, brought to the front, shows its pixels.
if [ "$mode" = "--x" ]; then
  for doc in a.bmp:FF0000 b.gif:0000FF; do
    [ "$(dde "ImgActivate('$out/${doc%%:*}')")" = 0 ] || fail "${doc%%:*} is not open"
    sleep 1
    import -window root "$out/${doc%%:*}.png" || fail "no screenshot"
    colour="#${doc#*:}"
    n=$(convert "$out/${doc%%:*}.png" -fill black +opaque "$colour" -fill white -opaque "$colour" -format '%[fx:int(mean*w*h)]' info:)
    [ "$n" -ge 2000 ] || fail "the screen shows $n pels of $colour with ${doc%%:*} in front"
  done
fi

# Save a.bmp over itself without a dialog, then close both; a closed document is not found.
before=$(stat -c %Y.%s "$out/a.bmp")
sleep 1.1
[ "$(dde "ImgActivate('$out/a.bmp'):ImgSave(1)")" = 0 ] || fail "ImgSave was refused"
i=0
while [ "$(stat -c %Y.%s "$out/a.bmp")" = "$before" ]; do
  i=$((i + 1))
  [ $i -le 100 ] || fail "a.bmp was not saved"
  sleep 0.2
done
sleep 0.5
[ "$(convert "$out/a.bmp" -format '%w %h %[hex:p{5,5}]' info: | cut -c1-14)" = "120 90 FF0000" ] || fail "the saved a.bmp differs"
[ "$(dde "ImgClose(0):ImgClose(0)")" = 0 ] || fail "ImgClose was refused"
[ "$(dde "ImgActivate('$out/a.bmp')")" = 1 ] || fail "a.bmp is still open"
[ "$(dde "ImgBogus()")" = 1 ] || fail "an unknown command was accepted"
[ "$(PM_SCREEN=$client_screen "$orvdde" --app Nobody "ImgClose(0)" >/dev/null 2>&1; echo $?)" = 2 ] || fail "another application answered"

kill "$pid"
wait "$pid" 2>/dev/null
echo "PASS"
