orv_add_fuzz(pnm ${CMAKE_CURRENT_LIST_DIR}/pnm_fuzz.cpp LIBS fmt_pnm_core tov)
