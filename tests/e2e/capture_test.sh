#!/bin/sh
# The whole screen captured after a one-second countdown, as a person asks for it: a document
# of a known picture open in the main frame, Edit / Screen capture chosen by keys, the setting
# asking for a delayed capture of 1 s (as the capture page of the settings stores it). The
# captured document's image must hold the screen's pixels wherever the screen did not change
# while it was taken, and show the document.
#   capture_test.sh --headless DRIVER DOC_TOOL ORVOS DIR   in-process through the layer's test
#       input on a virtual clock, once as is and once hiding the main frame while capturing
#   capture_test.sh --x DRIVER DOC_TOOL ORVOS DIR          the sdl screen driven by xdotool (under
#       xvfb-run); the screen taken by `import` during the countdown and after it, the captured
#       image copied by Ctrl+C and read from the clipboard by the driver
# Screenshots stay in DIR. Exit 77 when a needed tool or the display module is missing.
set -u
mode=$1
driver=$2
doc_tool=$3
orvos=$4
out=$5
bin=$(cd "$(dirname "$orvos")" && pwd)
. "$(dirname "$0")/e2e_lib.sh"
prepare_out
[ -e "$bin/OrvXDisp.so" ] || { echo "SKIP: no display module in $bin"; exit 77; }
command -v convert >/dev/null 2>&1 || { echo "SKIP: convert is not installed"; exit 77; }
tool fixtures "$bin" "$out" >"$out/fixtures.log" 2>&1 ||
  { cat "$out/fixtures.log"; echo "FAIL: no fixtures"; exit 1; }
# The main frame at a known place; "Capture": delayed, no pointer, hide ($1), whole screen, 1 s.
profile() {
  printf '[OrvOS]\nPosMain=0,20,40,900,700\nCapture=1,0,%d,1,1\n' "$1" >"$PM_USER_PROFILE"
}

if [ "$mode" = "--headless" ]; then
  for hide in 0 1; do
    profile $hide
    word=""
    [ $hide = 1 ] && word=hide
    log="$out/run-$hide.log"
    PM_SCREEN=headless:1024x768x24 timeout 150 "$driver" run "$orvos" "$out" $word >"$log" 2>&1
    status=$?
    for f in before after captured document failed; do
      [ -e "$out/$f.ppm" ] && mv "$out/$f.ppm" "$out/$f-$hide.ppm"
    done
    [ $status -eq 0 ] || { to_png; fail "the driver ended with status $status"; }
    grep '^pass' "$log"
  done
  to_png
  echo "PASS (screenshots in $out)"
  exit 0
fi

need_x
profile 0
PM_SCREEN=sdl:1024x768 "$orvos" "$out/pattern.bmp" >"$log" 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --pid "$pid" | head -1)
[ -n "$wid" ] || fail "no X window of the program"
shoot() { import -window "$wid" -depth 8 "$1" 2>/dev/null; }
clip() { "$driver" clip "$bin" "$out/captured.ppm" >"$out/clip.log" 2>&1; }

# The document shows its picture.
i=0
until shoot "$out/document.ppm" && tool check "$bin" "$out/document.ppm" \
    "$out/pattern.bmp" 1 top-left min 48x32 >"$out/check.txt" 2>&1; do
  i=$((i + 1))
  [ $i -le 120 ] || { to_png; fail "the document never showed its picture: $(cat "$out/check.txt")"; }
  sleep 0.5
done
set -- $(XDG_RUNTIME_DIR="$out/tool-run" PM_SCREEN=headless:320x200x24 "$driver" keys "$bin/OrvOS.NLS")
[ $# -eq 2 ] || fail "no mnemonic keys for Edit / Screen capture"
xdotool key --window "$wid" "alt+$1" "$2"
# The screen during the countdown, once the menu has closed.
sleep 0.4
shoot "$out/before.ppm" || fail "no screenshot"
# The captured document is the active one: Ctrl+C puts its image on the clipboard. Until the
# capture is made, the copy is the picture's (97 x 61).
i=0
while :; do
  sleep 0.5
  xdotool key --window "$wid" ctrl+c
  sleep 0.3
  clip && grep -q '^image 1024 768' "$out/clip.log" && break
  i=$((i + 1))
  [ $i -le 40 ] || { to_png; fail "no captured image came to the clipboard: $(cat "$out/clip.log")"; }
done
shoot "$out/after.ppm" || fail "no screenshot"
"$driver" compare "$bin" "$out/before.ppm" "$out/after.ppm" "$out/captured.ppm" "$out/pattern.bmp" >"$out/compare.log" 2>&1
status=$?
cat "$out/compare.log"
to_png
[ $status -eq 0 ] || fail "the capture does not hold the screen's pixels"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
echo "PASS (screenshots in $out)"
exit 0
