# The tests that start the program in-process use the language module, the help library and the
# format modules built beside the program.
foreach(t app_mainframe_test app_mainclient_test)
  if(TARGET ${t})
    add_dependencies(${t} OrvOS)
    foreach(m orvfbmp orvfgif orvfjpg orvfpcx orvfpnm orvftga orvftif)
      if(TARGET ${m})
        add_dependencies(${t} ${m})
      endif()
    endforeach()
  endif()
endforeach()
