# orv_add_resources(<target> <script.rc> [INCLUDES dirs...])
# Compiles the script and links the resources into the target (a program or shared object),
# where DosGetResource and the Win* loaders find them through its module handle (NULLHANDLE for
# the program's own).
function(orv_add_resources target script)
  cmake_parse_arguments(R "" "" "INCLUDES" ${ARGN})
  get_filename_component(abs ${script} ABSOLUTE)
  get_filename_component(stem ${script} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.res)
  set(res ${dir}/${stem}.res)
  set(cpp ${dir}/${stem}_res.cpp)
  set(incs)
  foreach(d ${R_INCLUDES})
    list(APPEND incs -I ${d})
  endforeach()
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${res} ${cpp}
    COMMAND orvrc ${incs} -o ${res} --embed ${cpp} --depfile ${dir}/${stem}.d ${abs}
    DEPENDS orvrc ${abs} DEPFILE ${dir}/${stem}.d
    COMMENT "Compiling resources ${script} for ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${cpp})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    # A program's symbols are not in its dynamic table unless asked for.
    target_link_options(${target} PRIVATE
      -Wl,--export-dynamic-symbol=OrvResources -Wl,--export-dynamic-symbol=OrvResourcesSize)
  endif()
endfunction()

# orv_add_language_module(<target> <script.rc> <output file> [INCLUDES dirs...])
# Compiles the script into a binary resource file (a language module such as OrvOS.NLS), built
# by the custom target <target>.
function(orv_add_language_module target script output)
  cmake_parse_arguments(R "" "" "INCLUDES" ${ARGN})
  get_filename_component(abs ${script} ABSOLUTE)
  set(incs)
  foreach(d ${R_INCLUDES})
    list(APPEND incs -I ${d})
  endforeach()
  get_filename_component(outdir ${output} DIRECTORY)
  get_filename_component(outname ${output} NAME)
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}.d)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
    COMMAND orvrc ${incs} -o ${output} --depfile ${depfile} ${abs}
    DEPENDS orvrc ${abs} DEPFILE ${depfile}
    COMMENT "Compiling language module ${outname}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
