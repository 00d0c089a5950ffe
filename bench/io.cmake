# A batch of loads through the I/O queue and worker against the same loads called directly.
if(TARGET orvapp)
  orv_add_bench(io ${CMAKE_CURRENT_LIST_DIR}/io_bench.cpp LIBS orvapp)
  target_compile_definitions(bench_io PRIVATE ORV_MODULE_DIR="${CMAKE_BINARY_DIR}/bin")
endif()
