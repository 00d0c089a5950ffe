# The view window's full repaint at three zooms beside memcpy of the window's bytes.
if(TARGET orvdisp)
  orv_add_bench(display_view ${CMAKE_CURRENT_LIST_DIR}/display_view_bench.cpp LIBS orvdisp)
endif()
# A document's operation through its command and worker beside the direct library calls.
if(TARGET orvdisp)
  orv_add_bench(display_operation ${CMAKE_CURRENT_LIST_DIR}/display_operation_bench.cpp LIBS orvdisp)
endif()
