orv_add_fuzz(bmp ${CMAKE_CURRENT_LIST_DIR}/bmp_fuzz.cpp LIBS fmt_bmp_core tov)
