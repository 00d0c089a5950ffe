# One step of the live brightness preview on the true-colour screen beside memcpy of the view's bytes.
if(TARGET orvdisp)
  orv_add_bench(display_coladjust ${CMAKE_CURRENT_LIST_DIR}/display_coladjust_bench.cpp LIBS orvdisp)
  target_include_directories(bench_display_coladjust PRIVATE ${CMAKE_SOURCE_DIR}/display/src)
  target_compile_definitions(bench_display_coladjust PRIVATE ORV_DISPLAY_NLS="${ORV_BIN_DIR}/OrvXDisp.NLS")
  if(TARGET orvxdisp_nls)
    add_dependencies(bench_display_coladjust orvxdisp_nls)
  endif()
endif()
