# The view window: its full repaint at three zooms beside memcpy of the window's bytes, and one
# scroll step beside a screen blit plus the repaint of the strip it exposes.
if(TARGET orvdisp)
  orv_add_bench(display_view ${CMAKE_CURRENT_LIST_DIR}/display_view_bench.cpp LIBS orvdisp)
  orv_add_bench(display_scroll ${CMAKE_CURRENT_LIST_DIR}/display_scroll_bench.cpp LIBS orvdisp)
endif()
# Each Image-menu operation through its command and worker beside its function called directly.
if(TARGET orvdisp)
  orv_add_bench(display_operation ${CMAKE_CURRENT_LIST_DIR}/display_operation_bench.cpp LIBS orvdisp)
  # Its dialogs' stored settings are written as the dialogs write them.
  target_include_directories(bench_display_operation PRIVATE ${CMAKE_SOURCE_DIR}/display/src)
endif()
