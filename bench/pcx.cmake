# Load and save of a 6000 x 4000 8-bit PCX file through the built module; bench/pcx_compare.sh
# runs netpbm and ImageMagick on the same files.
orv_add_bench(pcx ${CMAKE_CURRENT_LIST_DIR}/pcx_bench.cpp LIBS tov orvmodule ${CMAKE_DL_LIBS})
target_compile_definitions(bench_pcx PRIVATE ORV_BIN_DIR="${ORV_BIN_DIR}")
if(TARGET orvfpcx)
  add_dependencies(bench_pcx orvfpcx)
endif()
