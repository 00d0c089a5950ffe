# The PM layer's message path against a plain condition-variable ping-pong.
if(TARGET pm)
  orv_add_bench(pm_msg ${CMAKE_CURRENT_LIST_DIR}/pm_msg_bench.cpp LIBS pm)
endif()
