if(TARGET fmt_jpeg_core)
  orv_add_fuzz(jpeg ${CMAKE_CURRENT_LIST_DIR}/jpeg_fuzz.cpp LIBS fmt_jpeg_core tov)
endif()
