#!/bin/sh
# Runs a program that opens the sdl screen and ends at once, many times over: each run ends with 0
# (under the sanitizers: no use of freed memory while the process ends). Also with the window's
# pixels through a GL texture, where the GL driver's own teardown at exit is in play; its leaks at
# unload are not ours, so only memory faults count there.
#   sdl_quick_exit.sh PROGRAM LSAN_SUPPRESSIONS
prog=$1
export PM_SCREEN=sdl:320x240
export LSAN_OPTIONS="suppressions=$2:print_suppressions=0"
run() {
  i=0
  while [ $i -lt 12 ]; do
    i=$((i + 1))
    out=$("$prog" 2>&1) || { echo "FAIL ($1, run $i): $out"; exit 1; }
  done
}
run "window pixels"
SDL_FRAMEBUFFER_ACCELERATION=1 ASAN_OPTIONS=detect_leaks=0 run "GL texture"
echo PASS
