# The dialog, message box and file dialog tests compile their templates into themselves.
foreach(t pm_dlg_keys_test pm_dlg_ctldata_test pm_msgbox_results_test pm_filedlg_fill_test)
  if(TARGET ${t})
    orv_add_resources(${t} ${CMAKE_CURRENT_LIST_DIR}/dlg_fixtures.rc)
  endif()
endforeach()
