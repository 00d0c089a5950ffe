# Loads and saves of 6000 x 4000 TIFF files (24-bit LZW, 1-bit Group 4) through the built module;
# bench/tiff_compare.sh runs tiffcp and tifftopnm on the same files.
orv_add_bench(tiff ${CMAKE_CURRENT_LIST_DIR}/tiff_bench.cpp LIBS tov orvmodule ${CMAKE_DL_LIBS})
target_compile_definitions(bench_tiff PRIVATE ORV_BIN_DIR="${ORV_BIN_DIR}")
if(TARGET orvftif)
  add_dependencies(bench_tiff orvftif)
endif()
