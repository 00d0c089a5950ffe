# What the end-to-end scripts share. A script sources this file and sets `log` (the program's
# output file; or `out`, then calls prepare_out) and, once the program runs in the background, `pid`.

fail() {
  echo "FAIL: $*"
  echo "--- program output:"
  cat "$log" 2>/dev/null
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  exit 1
}

# Exit 77 (skipped) unless the X tools and a display are there.
need_x() {
  for tool in xdotool import "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  [ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display (run under xvfb-run)"; exit 77; }
}

# Waits (up to 20 s) until the program's output has a line starting with $1.
said() {
  i=0
  while ! grep -q "^$1" "$log" 2>/dev/null; do
    i=$((i + 1))
    [ $i -le 200 ] || fail "the program never said \"$1\""
    [ -z "${pid:-}" ] || kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    sleep 0.1
  done
}

# The coordinates the program gave for NAME ("at NAME X Y"), once it has said them.
at() {
  said "at $1 "
  grep "^at $1 " "$log" | tail -1 | cut -d' ' -f3-
}

# Waits (up to $2 seconds, default 10) for the program to end after $1; fails when it does not
# or ends with an error.
wait_exit() {
  i=0
  while kill -0 "$pid" 2>/dev/null; do
    i=$((i + 1))
    [ $i -le $((${2:-10} * 10)) ] || fail "the program did not end after $1"
    sleep 0.1
  done
  wait "$pid" || fail "the program ended with an error"
}

# The colour (RRGGBB, upper case) of a screenshot at X,Y from its top left.
pixel() {
  convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | tr a-f A-F
}

# Empties $out and makes there the program's output file (log), profile and session directory,
# and a session directory of the helpers' own (tool-run): the program's session is the program's.
prepare_out() {
  mkdir -p "$out"
  rm -rf "$out"/* 2>/dev/null
  log="$out/run.log"
  export PM_USER_PROFILE="$out/user.ini"
  export XDG_RUNTIME_DIR="$out/run"
  mkdir -p "$XDG_RUNTIME_DIR" "$out/tool-run" && chmod 700 "$XDG_RUNTIME_DIR" "$out/tool-run"
}

# doc_tool (the script sets `doc_tool`) in the helpers' own session directory.
tool() { XDG_RUNTIME_DIR="$out/tool-run" "$doc_tool" "$@"; }

# What the system's D-Bus library keeps to the end of a process that used SDL is not ours.
LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS

# Driving the program by xdotool on the sdl screen. The script sets `pid` and `wid` (the program
# and its X window), `out` (where screenshots go), `bin` (the program's folder) and `doc_tool`;
# `menu_at` is where the document frame's system-menu icon was last seen.
shot_file() { echo "$out/shot.ppm"; }
# Converts the screenshots of $out to PNG.
to_png() { for f in "$out"/*.ppm; do [ -e "$f" ] && convert "$f" "${f%.ppm}.png" && rm -f "$f"; done; }
# import waits for ever on a window that has gone, so the program is looked at first.
shoot() {
  kill -0 "$pid" 2>/dev/null || fail "the program ended early"
  timeout 20 import -window "$wid" -depth 8 "$(shot_file)" 2>/dev/null || fail "no screenshot of the program's window"
}
# Paces the keys: waits until two screenshots in a row are the same (the program has drawn what
# the last input asked for), at most about 5 s, since a blinking caret never lets a dialog settle.
# (Keys typed early are not lost: the layer routes input when a queue takes it.)
settle() {
  i=0
  shoot; cp "$(shot_file)" "$out/prev.ppm"
  while [ $i -lt 12 ]; do
    sleep 0.2
    shoot
    cmp -s "$(shot_file)" "$out/prev.ppm" && return
    cp "$(shot_file)" "$out/prev.ppm"
    i=$((i + 1))
  done
}
# expect NAME FILE ZOOM CONDITION...: waits (up to 60 s) until the screenshot shows FILE's view
# as asked; keeps the screenshot as NAME and what was found in $found.
expect() {
  name=$1
  shift
  i=0
  while :; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    shoot
    tool check "$bin" "$(shot_file)" "$@" >"$out/check.txt" 2>/dev/null
    status=$?
    found=$(grep -v '^Info' "$out/check.txt")
    [ $status -eq 0 ] && break
    i=$((i + 1))
    [ $i -le 120 ] || { cp "$(shot_file)" "$out/$name-failed.ppm"; to_png; fail "$name: $found"; }
    sleep 0.5
  done
  echo "$name: $found" | head -1
  cp "$(shot_file)" "$out/$name.ppm"
  # Where the screenshot shows the system-menu icon of the view's frame; a frame not yet active
  # again (a dialog just closed) shows none, and the icon is where it was last seen.
  at=$(echo "$found" | sed -n 's/^sysmenu //p')
  [ -z "$at" ] || menu_at=$at
}
# Waits until FILE's picture is no longer on the screen.
expect_gone() {
  i=0
  while shoot; tool check "$bin" "$(shot_file)" "$2" 1 min 8x8 >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -le 120 ] || fail "$1: the document is still shown"
    sleep 0.5
  done
  cp "$(shot_file)" "$out/$1.ppm"
}
expect_file() {
  i=0
  while [ ! -e "$1" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended early"
    i=$((i + 1))
    [ $i -le 120 ] || fail "no file $1 was written"
    sleep 0.5
  done
}
# The mnemonic keys of a menu path, in $k (a failure inside $(...) could not end the script).
keys() {
  k=$(tool keys "$bin" "$@" 2>"$out/keys.txt") || fail "no mnemonic keys for $*: $(cat "$out/keys.txt")"
}
# A command of the main menu bar while no document has the focus: Alt with the keys.
main_menu() { # the bar's submenu and item
  keys "$bin/OrvOS.NLS" ID_MAINFRAME "$1" "$2"
  set -- $k
  xdotool key "alt+$1" "$2"
}
# A command of the document's system submenu: a click on the frame's system-menu icon (found on
# the last check's screenshot), then the keys of the items of the path.
doc_menu() { # items below the system submenu
  keys "$bin/OrvXDisp.NLS" ID_DOCUMENT SC_SYSMENU "$@"
  k=${k#* }
  set -- $menu_at
  [ $# -eq 2 ] || fail "no system-menu icon of the document's frame on the last screenshot"
  xdotool mousemove --window "$wid" "$1" "$2" click 1
  settle
  xdotool key $k
}
open_file() {
  main_menu IDM_FILE IDM_OPEN
  settle
  xdotool key End shift+Home
  xdotool type --delay 20 "$1"
  xdotool key Return
}
# From the file name field, the first item, Shift+Tab goes round past Cancel, OK and the
# compression list to the format list (Options is disabled); OK is the item after the compressions.
save_as() { # format key (End for the last), compression key or ""
  doc_menu IDM_DOC_FILE IDM_SAVEAS
  settle
  xdotool key shift+Tab shift+Tab shift+Tab shift+Tab Home "$1" Tab ${2:+"$2"} Tab Return
}
close_doc() { # "", No or Cancel
  doc_menu SC_CLOSE
  case "$1" in
    No) settle; xdotool key Tab Return ;;
    Cancel) settle; xdotool key Escape ;;
  esac
}
