# The document-manager tests compile their menu and window-list dialog into themselves.
if(TARGET controls_docmgr_test)
  orv_add_resources(controls_docmgr_test ${CMAKE_CURRENT_LIST_DIR}/docmgr_fixtures.rc)
endif()
