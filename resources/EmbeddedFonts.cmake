# The module's fonts are made from free fonts of Debian packages (see
# tools/install-deps) at build time: the files are never copied into the
# repository, only their licences (resources/fonts/). The installed faces the
# platform stands in with are taken as they are; the module's own display
# faces are generated from them by tools/make_fonts.py.
set(KVZ_FONT_FILES
  DEJAVU_SANS dejavu/DejaVuSans.ttf
  DEJAVU_SANS_BOLD dejavu/DejaVuSans-Bold.ttf
  DEJAVU_SANS_MONO dejavu/DejaVuSansMono.ttf
  DEJAVU_SANS_MONO_BOLD dejavu/DejaVuSansMono-Bold.ttf
  LIBERATION_SANS liberation2/LiberationSans-Regular.ttf
  LIBERATION_SANS_BOLD liberation2/LiberationSans-Bold.ttf)
# What the generator reads, under the same folder.
set(KVZ_FONT_SOURCES
  roboto/unhinted/RobotoCondensed-Regular.ttf
  roboto/unhinted/RobotoTTF/Roboto-Regular.ttf
  dejavu/DejaVuSansMono.ttf
  dseg/DSEG7Classic-Regular.ttf)
set(KVZ_FONT_FOLDER /usr/share/fonts/truetype)

set(font_paths)
while(KVZ_FONT_FILES)
  list(POP_FRONT KVZ_FONT_FILES key file)
  find_file(KVZ_FONT_${key} NAMES ${file} PATHS ${KVZ_FONT_FOLDER} NO_DEFAULT_PATH)
  if(NOT KVZ_FONT_${key})
    message(FATAL_ERROR "Font file ${file} not found under ${KVZ_FONT_FOLDER}: run tools/install-deps")
  endif()
  list(APPEND font_paths ${KVZ_FONT_${key}})
endwhile()
set(font_sources)
foreach(file ${KVZ_FONT_SOURCES})
  if(NOT EXISTS ${KVZ_FONT_FOLDER}/${file})
    message(FATAL_ERROR "Font file ${file} not found under ${KVZ_FONT_FOLDER}: run tools/install-deps")
  endif()
  list(APPEND font_sources ${KVZ_FONT_FOLDER}/${file})
endforeach()

# Debian's own interpreter: the one on PATH may lack Debian's fontTools.
find_program(KVZ_DEBIAN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT KVZ_DEBIAN_PYTHON)
  message(FATAL_ERROR "/usr/bin/python3 not found: run tools/install-deps")
endif()
set(KVZ_GENERATED_FONT_DIR ${CMAKE_BINARY_DIR}/generated/fonts)
set(KVZ_GENERATED_FONTS
  KVZEFISfont_to26 KVZEFISfont_28 KVZEFISfont_30_32 KVZEFISfont_40 KVZEFISfont KVZARCDUFont
  KVZFMSfont_thin KVZFMSfont KVZHUDFont_normal KVZHUDFont_large KVZHUDpanel_font KVZSevenSegment)
set(generated_fonts)
foreach(face ${KVZ_GENERATED_FONTS})
  set(KVZ_FONT_${face} ${KVZ_GENERATED_FONT_DIR}/${face}.ttf)
  list(APPEND generated_fonts ${KVZ_FONT_${face}})
endforeach()
add_custom_command(
  OUTPUT ${generated_fonts} ${KVZ_GENERATED_FONT_DIR}/FontFilesDigest.h
  COMMAND ${KVZ_DEBIAN_PYTHON} ${CMAKE_SOURCE_DIR}/tools/make_fonts.py ${KVZ_FONT_FOLDER} ${KVZ_GENERATED_FONT_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_fonts.py ${font_sources}
  COMMENT "Making the display faces"
  VERBATIM)
add_custom_target(kvz27_fonts DEPENDS ${generated_fonts})

set(KVZ_EMBEDDED_FONTS_SOURCE ${CMAKE_BINARY_DIR}/generated/EmbeddedFontData.cpp)
configure_file(${CMAKE_SOURCE_DIR}/resources/EmbeddedFontData.cpp.in ${KVZ_EMBEDDED_FONTS_SOURCE} @ONLY)
# The assembler pulls the files in, so the object is rebuilt when one changes.
set_source_files_properties(${KVZ_EMBEDDED_FONTS_SOURCE} PROPERTIES OBJECT_DEPENDS "${font_paths};${generated_fonts}")
