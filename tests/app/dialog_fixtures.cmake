# The dialog tests load the shipped language module.
foreach(t app_preview_test app_unitsdlg_test app_newimagedlg_test app_resolutiondlg_test)
  if(TARGET ${t} AND TARGET orvos_nls)
    add_dependencies(${t} orvos_nls)
  endif()
endforeach()
