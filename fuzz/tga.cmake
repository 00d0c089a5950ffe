if(TARGET fmt_tga_core)
  orv_add_fuzz(tga ${CMAKE_CURRENT_LIST_DIR}/tga_fuzz.cpp LIBS fmt_tga_core)
endif()
