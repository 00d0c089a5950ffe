# The printing tests start their own print system with spl_cupsd.sh, and the page writer's test
# reaches the spooler's internals.
foreach(t pm_spl_print_test pm_spl_postscript_test pm_spl_jobprops_test)
  if(TARGET ${t})
    target_compile_definitions(${t} PRIVATE ORV_SOURCE="${CMAKE_SOURCE_DIR}")
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/pm)
  endif()
endforeach()
if(TARGET pm_spl_print_test)
  set_tests_properties(pm_spl_print_test PROPERTIES TIMEOUT 300)
endif()

# The help-manager test: a help table compiled into the test program, and a help library made
# by orvhlp from a text source.
if(TARGET pm_hlp_help_test)
  orv_add_resources(pm_hlp_help_test ${CMAKE_CURRENT_LIST_DIR}/hlp_fixture.rc)
  add_dependencies(pm_hlp_help_test orvhlp)
  target_compile_definitions(pm_hlp_help_test PRIVATE ORVHLP_PATH="$<TARGET_FILE:orvhlp>"
    HLP_FIXTURE="${CMAKE_CURRENT_LIST_DIR}/hlp_fixture.txt")
  target_include_directories(pm_hlp_help_test PRIVATE ${CMAKE_SOURCE_DIR}/pm)
endif()
