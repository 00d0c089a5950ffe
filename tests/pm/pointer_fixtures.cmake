# The pointer, picture-menu and picture-static tests compile their pictures into themselves, and
# a language module with other pictures under the same ids.
if(TARGET pm_res_pointer_test)
  orv_add_resources(pm_res_pointer_test ${CMAKE_CURRENT_LIST_DIR}/pointer_fixtures.rc)
  set(module ${CMAKE_BINARY_DIR}/tests/pointer_module.nls)
  orv_add_language_module(pm_pointer_module ${CMAKE_CURRENT_LIST_DIR}/pointer_module.rc ${module})
  add_dependencies(pm_res_pointer_test pm_pointer_module)
  target_compile_definitions(pm_res_pointer_test PRIVATE POINTER_MODULE="${module}")
endif()
