# Loads and saves of large bitmaps through the built module; bench/bmp_compare.sh runs the peer
# tools on the same files.
orv_add_bench(bmp ${CMAKE_CURRENT_LIST_DIR}/bmp_bench.cpp LIBS tov orvmodule ${CMAKE_DL_LIBS})
target_include_directories(bench_bmp PRIVATE ${CMAKE_SOURCE_DIR}/tests/formats)
target_compile_definitions(bench_bmp PRIVATE ORV_BIN_DIR="${ORV_BIN_DIR}")
if(TARGET orvfbmp)
  add_dependencies(bench_bmp orvfbmp)
endif()
