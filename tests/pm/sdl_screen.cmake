# The sdl screen under a private X server: a program that opens it and ends at once.
if(TARGET pm)
  add_executable(pm_sdl_quick_exit ${CMAKE_CURRENT_LIST_DIR}/sdl_quick_exit.cpp)
  target_link_libraries(pm_sdl_quick_exit PRIVATE pm)
  set_target_properties(pm_sdl_quick_exit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  find_program(ORV_XVFB_RUN xvfb-run)
  get_target_property(pm_defs pm COMPILE_DEFINITIONS)
  if(ORV_XVFB_RUN AND "${pm_defs}" MATCHES "PM_HAVE_SDL")
    add_test(NAME pm_sdl_quick_exit
      COMMAND ${ORV_XVFB_RUN} -a -s "-screen 0 640x480x24"
              sh ${CMAKE_CURRENT_LIST_DIR}/sdl_quick_exit.sh $<TARGET_FILE:pm_sdl_quick_exit> ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
  else()
    add_test(NAME pm_sdl_quick_exit COMMAND sh -c "echo 'no sdl screen or xvfb-run: skipped'; exit 77")
  endif()
  set_tests_properties(pm_sdl_quick_exit PROPERTIES LABELS pm SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
