# The tool-bar tests compile their templates, with the tool-bar pictures, into themselves.
if(TARGET controls_smi_test)
  orv_add_resources(controls_smi_test ${CMAKE_CURRENT_LIST_DIR}/smi_fixtures.rc INCLUDES ${CMAKE_SOURCE_DIR}/controls/bitmaps)
endif()
