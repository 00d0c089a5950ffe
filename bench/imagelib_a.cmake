# Resize, rotation, invert, mirror and flip on large images; bench/imagelib_a_compare.sh runs it
# beside ImageMagick on the same files.
orv_add_bench(imagelib_a ${CMAKE_CURRENT_LIST_DIR}/imagelib_a_bench.cpp LIBS tov)
