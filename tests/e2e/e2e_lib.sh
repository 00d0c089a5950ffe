# What the end-to-end scripts share. A script sets `log` (the program's output file) and, once the
# program runs in the background, `pid`; then sources this file.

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

# What the system's D-Bus library keeps to the end of a process that used SDL is not ours.
LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
