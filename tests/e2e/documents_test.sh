#!/bin/sh
# Documents as a person meets them, on a true-colour (24) or an 8-bit palette screen (8): open a
# file through File / Open (its path typed in the file dialog), find the view on the screenshot by
# the image's own pixels and check them at 100 %, at 400 % (each image pixel a 4 x 4 block; then
# scrolled to the bottom-right corner by keyboard) and at 25 % (each screen pixel the image pixel
# the view maps there), chosen in the document's system submenu; Save As in the formats the
# picture allows (TIFF LZW and JPEG of the true-colour pattern, GIF of the 200-colour picture,
# format and compression chosen by keyboard), close, open each saved file again and compare; on
# the 8-bit screen the 200-colour GIF in exact colours once its palette is realised and the
# 256-colour one with its 240 most used colours exact and the rest the nearest shown; mirror a
# document and close it answering No, then Cancel (it stays).
#   documents_test.sh --x BITS DOC_TOOL ORVOS DIR                 xdotool on the sdl screen (xvfb-run)
#   documents_test.sh --headless BITS DRIVER DOC_TOOL ORVOS DIR   the same steps through the layer's test input
# Screenshots stay in DIR. Exit 77 when a needed tool or the display module is missing.
set -u
mode=$1
bits=$2
shift 2
if [ "$mode" = "--headless" ]; then
  driver=$1
  shift
fi
doc_tool=$1
orvos=$2
out=$3
bin=$(cd "$(dirname "$orvos")" && pwd)
. "$(dirname "$0")/e2e_lib.sh"
prepare_out

[ -e "$bin/OrvXDisp.so" ] || { echo "SKIP: no display module in $bin"; exit 77; }
command -v convert >/dev/null 2>&1 || { echo "SKIP: convert is not installed"; exit 77; }
tool fixtures "$bin" "$out" >"$out/fixtures.log" 2>&1 || { cat "$out/fixtures.log"; echo "FAIL: no fixtures"; exit 1; }

if [ "$mode" = "--headless" ]; then
  PM_SCREEN=headless:1024x768x$bits timeout 280 "$driver" "$orvos" "$out" "$bits" >"$log" 2>&1
  status=$?
  to_png
  [ $status -eq 0 ] || fail "the driver ended with status $status"
  echo "PASS (screenshots in $out)"
  exit 0
fi

need_x
screen=sdl:1024x768
[ "$bits" = 8 ] && screen=sdl:1024x768x8
# The main frame at a known place, so a click on its client makes it active (nothing else does
# at start-up).
printf '[OrvOS]\nPosMain=0,20,40,900,700\n' >"$PM_USER_PROFILE"
PM_SCREEN=$screen "$orvos" >"$log" 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --pid "$pid" | head -1)
[ -n "$wid" ] || fail "no X window of the program"

view_steps() { # file picture-file
  open_file "$1"
  expect open "$2" 1 top-left min $3
  doc_menu IDM_DOC_VIEW IDM_ZOOM_400
  expect zoom400 "$2" 4 top-left min 64x40
  xdotool key End ctrl+End
  expect zoom400-corner "$2" 4 bottom-right min 64x40
  doc_menu IDM_DOC_VIEW IDM_ZOOM_25
  expect zoom25 "$2" 1/4 full
  doc_menu IDM_DOC_VIEW IDM_ZOOM_100
  expect zoom100 "$2" 1 top-left min $3
}
reopen() { # name saved-file original [min-psnr]
  tool compare "$bin" "$3" "$2" ${4:-} >>"$out/compare.log" 2>&1 || fail "$2 differs from $3: $(tail -1 "$out/compare.log")"
  open_file "$2"
  expect "$1" "$2" 1 top-left min 2x2
  close_doc ""
  expect_gone "$1-closed" "$2"
}
# The mirrored picture is checked whole: the 200-colour one is made of cells, and while the
# screen still shows the unmirrored document a cell of it matches the mirrored picture too.
close_steps() { # file, the part of its view that shows at 100 %
  tool mirror "$bin" "$1" "$out/mirrored.bmp" >/dev/null 2>&1 || fail "no mirrored picture"
  open_file "$1"
  expect modify-open "$1" 1 top-left min 2x2
  doc_menu IDM_DOC_IMAGE IDM_MIRROR
  expect mirrored "$out/mirrored.bmp" 1 min $2
  close_doc No
  expect_gone closed-no "$out/mirrored.bmp"
  tool compare "$bin" "$out/original" "$1" >/dev/null 2>&1 || fail "$1 changed although the close answered No"
  open_file "$1"
  expect reopened "$1" 1 top-left min 2x2
  doc_menu IDM_DOC_IMAGE IDM_MIRROR
  expect mirrored-again "$out/mirrored.bmp" 1 min $2
  close_doc Cancel
  settle
  expect kept "$out/mirrored.bmp" 1 min $2
  close_doc No
  expect_gone closed-at-end "$out/mirrored.bmp"
}

settle
xdotool mousemove --window "$wid" 470 400 click 1
settle
if [ "$bits" = 24 ]; then
  cp "$out/pattern.bmp" "$out/original"
  view_steps "$out/pattern.bmp" "$out/pattern.bmp" 96x60
  save_as End l
  expect_file "$out/pattern.TIF"
  save_as j ""
  expect_file "$out/pattern.JPG"
  close_doc ""
  expect_gone closed "$out/pattern.bmp"
  reopen reopen-tif "$out/pattern.TIF" "$out/pattern.bmp"
  reopen reopen-jpg "$out/pattern.JPG" "$out/pattern.bmp" 30
  open_file "$out/colors200.gif"
  expect gif-open "$out/colors200.gif" 1 top-left min 2x2
  save_as g ""
  expect_file "$out/colors200.GIF"
  close_doc ""
  expect_gone gif-closed "$out/colors200.gif"
  reopen reopen-gif "$out/colors200.GIF" "$out/colors200.gif"
  close_steps "$out/pattern.bmp" 96x60
else
  cp "$out/colors200.gif" "$out/original"
  view_steps "$out/colors200.gif" "$out/colors200.gif" 99x59
  save_as End l
  expect_file "$out/colors200.TIF"
  save_as g ""
  expect_file "$out/colors200.GIF"
  close_doc ""
  expect_gone closed "$out/colors200.gif"
  reopen reopen-tif "$out/colors200.TIF" "$out/colors200.gif"
  reopen reopen-gif "$out/colors200.GIF" "$out/colors200.gif"
  open_file "$out/colors256.gif"
  expect colors256 "$out/colors256.gif" 1 top-left min 2x2 exact-rank 240
  close_doc ""
  expect_gone colors256-closed "$out/colors256.gif"
  close_steps "$out/colors200.gif" 99x59
fi
main_menu IDM_FILE IDM_EXIT
wait_exit Exit 30
to_png
echo "PASS (screenshots in $out)"
