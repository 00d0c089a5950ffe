# The sdl screen under a private X server: a program that opens it and ends at once, and the
# inverting pointer on a screenshot.
if(TARGET pm)
  add_executable(pm_sdl_quick_exit ${CMAKE_CURRENT_LIST_DIR}/sdl_quick_exit.cpp)
  add_executable(pm_sdl_pointer_invert ${CMAKE_CURRENT_LIST_DIR}/sdl_pointer_invert.cpp)
  orv_add_resources(pm_sdl_pointer_invert ${CMAKE_CURRENT_LIST_DIR}/pointer_fixtures.rc)
  foreach(t pm_sdl_quick_exit pm_sdl_pointer_invert)
    target_link_libraries(${t} PRIVATE pm)
    set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  endforeach()
  find_program(ORV_XVFB_RUN xvfb-run)
  get_target_property(pm_defs pm COMPILE_DEFINITIONS)
  if(ORV_XVFB_RUN AND "${pm_defs}" MATCHES "PM_HAVE_SDL")
    add_test(NAME pm_sdl_quick_exit
      COMMAND ${ORV_XVFB_RUN} -a -s "-screen 0 640x480x24"
              sh ${CMAKE_CURRENT_LIST_DIR}/sdl_quick_exit.sh $<TARGET_FILE:pm_sdl_quick_exit> ${CMAKE_SOURCE_DIR}/tests/lsan.supp)
    add_test(NAME pm_sdl_pointer_invert
      COMMAND ${ORV_XVFB_RUN} -a -s "-screen 0 640x480x24"
              sh ${CMAKE_CURRENT_LIST_DIR}/sdl_pointer_invert.sh $<TARGET_FILE:pm_sdl_pointer_invert>
                 ${CMAKE_BINARY_DIR}/e2e-artifacts/sdl-pointer-invert)
  else()
    foreach(t pm_sdl_quick_exit pm_sdl_pointer_invert)
      add_test(NAME ${t} COMMAND sh -c "echo 'no sdl screen or xvfb-run: skipped'; exit 77")
    endforeach()
  endif()
  set_tests_properties(pm_sdl_quick_exit pm_sdl_pointer_invert PROPERTIES LABELS pm SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
