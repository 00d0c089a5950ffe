# Load and save of a 6000 x 4000 JPEG file at quality 75 through the built module;
# bench/jpeg_compare.sh runs cjpeg and djpeg on the same pictures.
orv_add_bench(jpeg ${CMAKE_CURRENT_LIST_DIR}/jpeg_bench.cpp LIBS tov orvmodule ${CMAKE_DL_LIBS})
target_compile_definitions(bench_jpeg PRIVATE ORV_BIN_DIR="${ORV_BIN_DIR}")
if(TARGET orvfjpg)
  add_dependencies(bench_jpeg orvfjpg)
endif()
