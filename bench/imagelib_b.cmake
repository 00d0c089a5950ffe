# Grey, median, convolution, Floyd-Steinberg to 256 colours and ordered dither to black and white
# on large images; bench/imagelib_b_compare.sh runs it beside ImageMagick on the same files.
orv_add_bench(imagelib_b ${CMAKE_CURRENT_LIST_DIR}/imagelib_b_bench.cpp LIBS tov)
