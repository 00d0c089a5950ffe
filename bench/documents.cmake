# A 6000 x 4000 JPEG opened through the program's path to its first paint, beside the module's
# decode alone, and the memory of the open document before and after an operation with undo.
if(TARGET orvapp AND TARGET OrvOS)
  orv_add_bench(documents ${CMAKE_CURRENT_LIST_DIR}/documents_bench.cpp LIBS orvapp ${CMAKE_DL_LIBS})
  target_include_directories(bench_documents PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e ${CMAKE_SOURCE_DIR}/display/include)
  target_compile_definitions(bench_documents PRIVATE ORV_BIN_DIR="${ORV_BIN_DIR}")
  add_dependencies(bench_documents OrvOS)
endif()
