orv_add_fuzz(gif ${CMAKE_CURRENT_LIST_DIR}/gif_fuzz.cpp LIBS fmt_gif_core tov)
