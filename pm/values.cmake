# pm/pmvalues.h from the list of platform values (include/pm/pmvalues.inc): each PM_VALUE row
# becomes a #define, each PM_CLASS row a #define of a class pseudo-pointer; comments and blank
# lines are kept. Made when the build is configured, and again whenever the list changes.
set(PM_VALUES_LIST ${CMAKE_CURRENT_SOURCE_DIR}/include/pm/pmvalues.inc)
set(PM_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/generated/include)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PM_VALUES_LIST})

file(STRINGS ${PM_VALUES_LIST} pm_value_rows)
set(pm_values_h "// Made from pm/include/pm/pmvalues.inc when the build is configured: edit the list, not this.\n")
string(APPEND pm_values_h "#ifndef PM_PMVALUES_H\n#define PM_PMVALUES_H\n")
foreach(row IN LISTS pm_value_rows)
  if(row MATCHES "^PM_VALUE\\(([A-Z][A-Z0-9_]*), ([^ ]+)\\)$")
    string(APPEND pm_values_h "#define ${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
  elseif(row MATCHES "^PM_CLASS\\(([A-Z][A-Z0-9_]*), ([^ ]+)\\)$")
    string(APPEND pm_values_h "#define ${CMAKE_MATCH_1} ((PSZ)${CMAKE_MATCH_2})\n")
  elseif(row MATCHES "^//" OR row STREQUAL "")
    string(APPEND pm_values_h "${row}\n")
  else()
    message(FATAL_ERROR "pmvalues.inc: not a row: ${row}")
  endif()
endforeach()
string(APPEND pm_values_h "#endif\n")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/pmvalues.h.new "${pm_values_h}")
configure_file(${CMAKE_CURRENT_BINARY_DIR}/pmvalues.h.new ${PM_GENERATED_INCLUDE}/pm/pmvalues.h COPYONLY)
