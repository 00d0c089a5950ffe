if(TARGET fmt_tiff_core)
  orv_add_fuzz(tiff ${CMAKE_CURRENT_LIST_DIR}/tiff_fuzz.cpp LIBS fmt_tiff_core tov)
endif()
