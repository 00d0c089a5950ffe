#!/bin/sh
# Image operations as a person runs them from the document's menu and their dialogs, on a
# true-colour screen: a 96 x 96 true-colour file opened through File / Open, rotated 90 degrees
# clockwise by the rotate dialog (the view checked against ImageMagick's turn of the file),
# resized to half with the proportions kept, the mosaic filter, the brightness raised by 20 %
# with the preview checked on the screen before OK, undone (the mosaic is back), saved as LZW
# TIFF and the file compared with the image library's result of the same steps (operations_driver
# expect); each step's screenshot is checked and kept.
#   operations_test.sh --x DRIVER DOC_TOOL ORVOS DIR          xdotool on the sdl screen (xvfb-run)
#   operations_test.sh --headless DRIVER DOC_TOOL ORVOS DIR   the same steps through the layer's test input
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
XDG_RUNTIME_DIR="$out/tool-run" "$driver" expect "$bin" "$out" >"$out/expect.log" 2>&1 ||
  { cat "$out/expect.log"; echo "FAIL: no fixture"; exit 1; }
# ImageMagick's quarter turn is exact: the library's must be the same, and the view must show it.
convert "$out/fixture.bmp" -rotate 90 "ppm:$out/im-rotated.pnm" || { echo "FAIL: convert cannot turn the fixture"; exit 1; }
tool compare "$bin" "$out/im-rotated.pnm" "$out/rotated.bmp" >"$out/compare.log" 2>&1 ||
  { cat "$out/compare.log"; echo "FAIL: the library's quarter turn differs from ImageMagick's"; exit 1; }

if [ "$mode" = "--headless" ]; then
  PM_SCREEN=headless:1024x768x24 timeout 280 "$driver" run "$orvos" "$out" >"$log" 2>&1
  status=$?
  to_png
  [ $status -eq 0 ] || fail "the driver ended with status $status"
  echo "PASS (screenshots in $out)"
  exit 0
fi

need_x identify
# The main frame at a known place, so a click on its client makes it active.
printf '[OrvOS]\nPosMain=0,20,40,900,700\n' >"$PM_USER_PROFILE"
PM_SCREEN=sdl:1024x768 "$orvos" >"$log" 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --pid "$pid" | head -1)
[ -n "$wid" ] || fail "no X window of the program"
# The image at 100 %, wherever the view puts it: all but a last column and row, which the frame
# fitted to the view at the start may cover.
whole() { # name file
  expect "$1" "$2" 1 min "$(identify -format '%[fx:w-1]x%[fx:h-1]' "$2")"
}

settle
xdotool mousemove --window "$wid" 470 400 click 1
settle
open_file "$out/fixture.bmp"
expect open "$out/fixture.bmp" 1 top-left min 95x95

doc_menu IDM_DOC_IMAGE IDM_DOC_ROTATE IDM_ROTATE
settle
xdotool key alt+9 alt+l Return
whole rotated "$out/im-rotated.pnm"

doc_menu IDM_DOC_IMAGE IDM_RESIZE
settle
xdotool key alt+k alt+p End shift+Home
xdotool type --delay 20 50
xdotool key Return
whole resized "$out/resized.bmp"

doc_menu IDM_DOC_IMAGE IDM_DOC_FILTERS IDM_FILTER_MOSAIC
settle
xdotool key alt+t End shift+Home
xdotool type --delay 20 4
xdotool key Return
whole mosaic "$out/mosaic.bmp"

doc_menu IDM_DOC_IMAGE IDM_BRIGHTNESS
settle
xdotool key alt+b
i=0
while [ $i -lt 20 ]; do xdotool key Right; i=$((i + 1)); done
xdotool key alt+p
whole preview "$out/brighter.bmp"
# Back on the slider, so Enter is the default button's.
xdotool key alt+b Return
whole brighter "$out/brighter.bmp"

doc_menu IDM_DOC_EDIT IDM_UNDO
whole undone "$out/mosaic.bmp"

save_as End l
expect_file "$out/fixture.TIF"
# The file exists before it is written to the end, and the document counts as saved only once the
# I/O worker says so (a close before that rightly asks about the changes).
i=0
until tool compare "$bin" "$out/mosaic.bmp" "$out/fixture.TIF" >"$out/compare-saved.log" 2>&1; do
  i=$((i + 1))
  [ $i -le 20 ] || fail "the saved file differs from the library's steps: $(tail -1 "$out/compare-saved.log")"
  sleep 0.5
done
settle
close_doc ""
expect_gone closed "$out/mosaic.bmp"
main_menu IDM_FILE IDM_EXIT
wait_exit Exit 30
to_png
echo "PASS (screenshots in $out)"
