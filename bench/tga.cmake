# Load and save of 6000 x 4000 24-bit Targa files (uncompressed and run-length) through the built
# module; bench/tga_compare.sh runs netpbm and ImageMagick on the same files.
orv_add_bench(tga ${CMAKE_CURRENT_LIST_DIR}/tga_bench.cpp LIBS tov orvmodule ${CMAKE_DL_LIBS})
target_compile_definitions(bench_tga PRIVATE ORV_BIN_DIR="${ORV_BIN_DIR}")
if(TARGET orvftga)
  add_dependencies(bench_tga orvftga)
endif()
