# The graphics engine's hot paths (stretched view blits, XOR outlines) beside memcpy of the same
# destination bytes in the same run.
if(TARGET pm)
  orv_add_bench(pm_gpi ${CMAKE_CURRENT_LIST_DIR}/pm_gpi_bench.cpp LIBS pm)
endif()
