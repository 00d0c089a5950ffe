# Loads and saves of a large 24-bit PPM file through the built module; bench/pnm_compare.sh runs
# netpbm and ImageMagick on the same file.
orv_add_bench(pnm ${CMAKE_CURRENT_LIST_DIR}/pnm_bench.cpp LIBS tov orvmodule ${CMAKE_DL_LIBS})
target_compile_definitions(bench_pnm PRIVATE ORV_BIN_DIR="${ORV_BIN_DIR}")
if(TARGET orvfpnm)
  add_dependencies(bench_pnm orvfpnm)
endif()
