# The pointer, picture-menu and picture-static tests compile their pictures into themselves.
foreach(t pm_res_pointer_test)
  if(TARGET ${t})
    orv_add_resources(${t} ${CMAKE_CURRENT_LIST_DIR}/pointer_fixtures.rc)
  endif()
endforeach()
