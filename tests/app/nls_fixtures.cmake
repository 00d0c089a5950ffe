# The language-module test reads the built OrvOS.NLS and OrvOS.HLP, and carries the program's own
# resources as the program does.
if(TARGET app_nls_resources_test)
  target_link_libraries(app_nls_resources_test PRIVATE pm orvctl)
  orv_add_resources(app_nls_resources_test ${CMAKE_SOURCE_DIR}/app/OrvOS_own.rc INCLUDES ${CMAKE_SOURCE_DIR}/app/include)
  if(TARGET orvos_nls)
    add_dependencies(app_nls_resources_test orvos_nls orvos_hlp)
  endif()
endif()
