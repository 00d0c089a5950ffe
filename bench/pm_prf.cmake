# The user profile with many keys: queries, a rewrite of one key and a new key.
if(TARGET pm)
  orv_add_bench(pm_prf ${CMAKE_CURRENT_LIST_DIR}/pm_prf_bench.cpp LIBS pm)
endif()
