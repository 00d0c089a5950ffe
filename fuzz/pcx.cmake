if(TARGET fmt_pcx_core)
  orv_add_fuzz(pcx ${CMAKE_CURRENT_LIST_DIR}/pcx_fuzz.cpp LIBS fmt_pcx_core)
endif()
