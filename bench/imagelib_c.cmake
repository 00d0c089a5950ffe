# Flood fill, gradient, mosaic, hue/saturation and brightness/contrast on large true-colour images;
# bench/imagelib_c_compare.sh runs it beside ImageMagick on the same files.
orv_add_bench(imagelib_c ${CMAKE_CURRENT_LIST_DIR}/imagelib_c_bench.cpp LIBS tov)
