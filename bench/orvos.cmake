# The program's start-up to the first complete paint of its main frame, on the headless screen.
if(TARGET orvapp AND TARGET OrvOS)
  orv_add_bench(orvos_startup ${CMAKE_CURRENT_LIST_DIR}/orvos_startup_bench.cpp LIBS orvapp)
  add_dependencies(bench_orvos_startup OrvOS)
endif()
