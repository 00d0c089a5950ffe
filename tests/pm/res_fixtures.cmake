# Fixtures of the module and resource tests: resources compiled into the test program itself and
# into a small shared object, and the compiler the round-trip tests run.
if(TARGET pm_dos_module_test)
  orv_add_resources(pm_dos_module_test ${CMAKE_CURRENT_LIST_DIR}/dos_module_own.rc)
  add_library(pm_dos_fixture_mod MODULE ${CMAKE_CURRENT_LIST_DIR}/dos_fixture_mod.cpp)
  orv_add_resources(pm_dos_fixture_mod ${CMAKE_CURRENT_LIST_DIR}/dos_fixture_mod.rc)
  set_target_properties(pm_dos_fixture_mod PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    CXX_VISIBILITY_PRESET hidden)
  add_dependencies(pm_dos_module_test pm_dos_fixture_mod orvrc)
  target_compile_definitions(pm_dos_module_test PRIVATE
    FIXTURE_MODULE="$<TARGET_FILE:pm_dos_fixture_mod>" ORVRC_PATH="$<TARGET_FILE:orvrc>")
endif()
foreach(t pm_res_rc_test pm_res_names_test)
  if(TARGET ${t})
    add_dependencies(${t} orvrc)
    target_compile_definitions(${t} PRIVATE ORVRC_PATH="$<TARGET_FILE:orvrc>")
  endif()
endforeach()
# The tests reach the layer's internal resource parser.
foreach(t pm_res_rc_test pm_res_names_test pm_dos_module_test pm_dos_thread_sem_mt_test pm_prf_profile_test)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/pm)
  endif()
endforeach()
