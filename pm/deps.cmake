# Libraries of the layer's areas, found through pkg-config.
find_package(PkgConfig REQUIRED)

# Fonts and text: fontconfig lists the installed faces, FreeType renders them.
pkg_check_modules(PM_FONTS REQUIRED IMPORTED_TARGET freetype2 fontconfig)
target_link_libraries(pm PRIVATE PkgConfig::PM_FONTS)

# The sdl screen driver, built when SDL2 is there (without it only the headless screen exists).
pkg_check_modules(PM_SDL2 IMPORTED_TARGET sdl2)
if(PM_SDL2_FOUND)
  target_link_libraries(pm PRIVATE PkgConfig::PM_SDL2)
  target_compile_definitions(pm PRIVATE PM_HAVE_SDL=1)
else()
  message(STATUS "SDL2 not found: libpm gets no sdl screen driver")
endif()

# Printing: queues and jobs of the print system, through libcups.
# Debian ships no pkg-config file for it.
find_path(PM_CUPS_INCLUDE cups/cups.h REQUIRED)
find_library(PM_CUPS_LIBRARY cups REQUIRED)
target_include_directories(pm PRIVATE ${PM_CUPS_INCLUDE})
target_link_libraries(pm PRIVATE ${PM_CUPS_LIBRARY})
