# Tests that reach the layer's internal interfaces: the font engine (what WinDrawText uses) and the
# desktop-size hook of the screen drivers, the clipboard's codec for bitmaps and palettes, the blit engine
# sharing rows out in bands and keeping reduced sources.
foreach(t pm_gpi_font_test pm_gpi_font_mt_test pm_win_desktop_resize_test pm_gpi_clip_codec_test pm_gpi_blit_bands_mt_test pm_gpi_blit_reduced_mt_test)
  if(TARGET ${t})
    target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/pm)
  endif()
endforeach()
