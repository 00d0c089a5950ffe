#!/bin/sh
# An image copied from a document in one run of the program is pasted in a second run started
# with "!" (no hand-off to the first), pixel for pixel; Ctrl+Shift+G on the true-colour document
# opens its green channel as an 8-bit grey document.
#   image_clipboard_test.sh --headless DRIVER ORVOS DIR   both runs through the layer's test input
#   image_clipboard_test.sh --x DRIVER ORVOS DIR          the first run on the sdl screen driven by
#                                                         xdotool (under xvfb-run), the second headless
# Exit 77 when a needed tool is missing.
set -u
mode=$1
shift
driver=$1
shift
orvos=$1
out=$2
mkdir -p "$out"
rm -f "$out"/*.log "$out"/*.png "$out"/*.bmp
export PM_USER_PROFILE="$out/user.ini"
rm -f "$PM_USER_PROFILE"
export XDG_RUNTIME_DIR="$out/run"
rm -rf "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
log="$out/first.log"
. "$(dirname "$0")/e2e_lib.sh"
command -v convert >/dev/null 2>&1 || { echo "SKIP: convert is not installed"; exit 77; }
picture="$out/picture.bmp"
convert -size 37x23 gradient:'#102030'-'#f0a050' -type TrueColor BMP3:"$picture" || fail "no test picture"

field() { grep "^image $2 " "$1" | tail -1 | cut -d' ' -f3-; }

# The reference: both runs headless.
PM_SCREEN=headless:1024x768x24 "$driver" "$orvos" copy "$picture" >"$log" 2>&1 || fail "the first run failed"
log="$out/second.log"
PM_SCREEN=headless:1024x768x24 "$driver" "$orvos" paste >"$log" 2>&1 || fail "the second run failed"
copied=$(field "$out/first.log" copied)
pasted=$(field "$out/second.log" pasted)
green=$(field "$out/first.log" green)
expected=$(field "$out/first.log" expected-green)
case "$copied" in "37 23 24 4 "*) ;; *) fail "the first run's document is '$copied'" ;; esac
[ "$pasted" = "$copied" ] || fail "pasted '$pasted', copied '$copied'"
case "$green" in "37 23 8 2 "*) ;; *) fail "the green document is '$green'" ;; esac
[ "$green" = "$expected" ] || fail "green channel '$green', expected '$expected'"
[ "$mode" = "--headless" ] && { echo "pass: copied and pasted $copied; green $green"; exit 0; }

# The first run on the sdl screen: Ctrl+C on its document, pasted by a second run started with
# "!"; then Ctrl+Shift+G, and Ctrl+C on the green document it opens.
need_x
log="$out/x.log"
PM_SCREEN=sdl:1024x768 "$orvos" "$picture" >"$log" 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --pid "$pid" | head -1)
[ -n "$wid" ] || fail "no window"
paste_run() { PM_SCREEN=headless:1024x768x24 "$driver" "$orvos" paste >"$out/x-paste.log" 2>&1; field "$out/x-paste.log" pasted; }
# Copies until the pasted image is the one wanted: the document may still be loading.
copy_until() { # wanted
  i=0
  while :; do
    xdotool key --window "$wid" ctrl+c
    sleep 0.5
    [ "$(paste_run)" = "$1" ] && return 0
    i=$((i + 1))
    [ $i -le 20 ] || return 1
  done
}
copy_until "$copied" || fail "the sdl run's copy pasted as '$(paste_run)', wanted '$copied'"
xdotool key --window "$wid" ctrl+shift+g
sleep 1
copy_until "$green" || fail "the green document's copy pasted as '$(paste_run)', wanted '$green'"
import -window root "$out/x-final.png" 2>/dev/null
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "pass: copied $copied and green $green on the sdl screen, pasted in a second run"
exit 0
