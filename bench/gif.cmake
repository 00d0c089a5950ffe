# Loads and saves of large 8-bit GIF files through the built module; bench/gif_compare.sh runs
# netpbm and ImageMagick on the same files.
orv_add_bench(gif ${CMAKE_CURRENT_LIST_DIR}/gif_bench.cpp LIBS tov orvmodule ${CMAKE_DL_LIBS})
target_compile_definitions(bench_gif PRIVATE ORV_BIN_DIR="${ORV_BIN_DIR}")
if(TARGET orvfgif)
  add_dependencies(bench_gif orvfgif)
endif()
