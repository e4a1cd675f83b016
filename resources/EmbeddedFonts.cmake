# The module's fonts are free fonts from Debian packages (see tools/install-deps),
# assembled into the module at build time: the files are never copied into the
# repository, only their licences (resources/fonts/).
set(KVZ_FONT_FILES
  DEJAVU_SANS dejavu/DejaVuSans.ttf
  DEJAVU_SANS_BOLD dejavu/DejaVuSans-Bold.ttf
  DEJAVU_SANS_MONO dejavu/DejaVuSansMono.ttf
  DEJAVU_SANS_MONO_BOLD dejavu/DejaVuSansMono-Bold.ttf
  LIBERATION_SANS liberation2/LiberationSans-Regular.ttf
  LIBERATION_SANS_BOLD liberation2/LiberationSans-Bold.ttf
  DSEG7_CLASSIC dseg/DSEG7Classic-Regular.ttf)
set(font_paths)
while(KVZ_FONT_FILES)
  list(POP_FRONT KVZ_FONT_FILES key file)
  find_file(KVZ_FONT_${key} NAMES ${file} PATHS /usr/share/fonts/truetype NO_DEFAULT_PATH)
  if(NOT KVZ_FONT_${key})
    message(FATAL_ERROR "Font file ${file} not found under /usr/share/fonts/truetype: run tools/install-deps")
  endif()
  list(APPEND font_paths ${KVZ_FONT_${key}})
endwhile()
set(KVZ_EMBEDDED_FONTS_SOURCE ${CMAKE_BINARY_DIR}/generated/EmbeddedFontData.cpp)
configure_file(${CMAKE_SOURCE_DIR}/resources/EmbeddedFontData.cpp.in ${KVZ_EMBEDDED_FONTS_SOURCE} @ONLY)
# The assembler pulls the files in, so the object is rebuilt when one changes.
set_source_files_properties(${KVZ_EMBEDDED_FONTS_SOURCE} PROPERTIES OBJECT_DEPENDS "${font_paths}")
