# The display module's language-module test reads the built OrvXDisp.NLS, and the program's
# OrvOS.NLS and OrvOS.HLP for the texts and panels the document shows through the main window.
if(TARGET app_display_nls_test)
  target_link_libraries(app_display_nls_test PRIVATE pm)
  target_include_directories(app_display_nls_test PRIVATE ${CMAKE_SOURCE_DIR}/display/include)
  foreach(t orvxdisp_nls orvos_nls orvos_hlp)
    if(TARGET ${t})
      add_dependencies(app_display_nls_test ${t})
    endif()
  endforeach()
endif()
