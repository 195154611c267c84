# Helpers shared by every subsystem's CMakeLists.txt.

set(TAMSOR_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# Every library of ours lands in one folder (build/lib), so a part loaded on first use
# (OnDemand, App/platform) is found beside the library that asks for it.
set(TAMSOR_LIB_DIR ${CMAKE_BINARY_DIR}/lib)

# What marks a library as heavy: linking any of these makes a module heavy, and a heavy module
# makes every module that links it heavy too.
set(TAMSOR_HEAVY_LINKS
  Qt6::WebEngineQuick Qt6::WebEngineCore Qt6::WebEngineWidgets Qt6::WebChannel
  Qt6::Multimedia Qt6::MultimediaQuick Qt6::MultimediaWidgets Qt6::SpatialAudio
  Qt6::Pdf Qt6::PdfQuick Qt6::PdfWidgets Qt6::Charts Qt6::TextToSpeech
  PkgConfig::FFMPEG PkgConfig::TESSERACT PkgConfig::LEPTONICA)

# Whether a module linking `libs` is heavy; sets <out> to the first heavy link or "".
function(_tamsor_heavy_link out)
  set(found "")
  foreach(lib IN LISTS ARGN)
    if(lib IN_LIST TAMSOR_HEAVY_LINKS)
      set(found ${lib})
    elseif(TARGET ${lib})
      get_target_property(heavy ${lib} TAMSOR_HEAVY)
      if(heavy)
        set(found ${lib})
      endif()
    endif()
    if(found)
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# tamsor_module(<subsystem> URI <Tamsor.X> [STARTUP] [HEAVY]
#               [SOURCES ...] [QML_FILES ...] [RESOURCES ...] [LIBS ...])
# Builds App/<subsystem> as the shared library tamsor_<subsystem> (in build/lib) holding the QML
# module <URI> (files under qrc:/qt/qml/<URI as path>), and the module's plugin
# tamsor_<subsystem>plugin beside its qmldir in build/qml/<URI as path>.
#
# How the app gets it:
# - STARTUP: the library is linked into the executable; only what the first frame needs (the
#   shell, the store and what they stand on) may say so.
# - otherwise (the default): nothing links it into the executable. The QML engine loads the
#   plugin, and with it the library and what it links, when a file first says `import <URI>`.
#   A screen that is not on screen sits behind a Loader with a `source` (an inline component
#   would import the module at once), so its module is loaded when the screen is first shown.
# - HEAVY (set by itself when LIBS holds a heavy Qt module, FFmpeg or Tesseract, or a heavy
#   module of ours): a module that links it is heavy as well, and a STARTUP module may not
#   link it. Reach a heavy module from a light one through QML (a Loader) or through a seam
#   filled by an OnDemand part (tamsor_on_demand below).
# Tests link the libraries directly: types and files register when a library loads.
function(tamsor_module sub)
  cmake_parse_arguments(ARG "STARTUP;HEAVY" "URI" "SOURCES;QML_FILES;RESOURCES;LIBS" ${ARGN})
  set(target tamsor_${sub})
  string(REPLACE "." "/" uri_path ${ARG_URI})
  qt_add_library(${target} SHARED)
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${TAMSOR_LIB_DIR})
  target_sources(${target} PRIVATE ${ARG_SOURCES})
  set(qml_args)
  if(ARG_QML_FILES)
    list(APPEND qml_args QML_FILES ${ARG_QML_FILES})
  endif()
  if(ARG_RESOURCES)
    list(APPEND qml_args RESOURCES ${ARG_RESOURCES})
  endif()
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
    PLUGIN_TARGET ${target}plugin
    ${qml_args})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/App)
  target_compile_options(${target} PRIVATE ${TAMSOR_WARNINGS})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick QCoro6::Core ${ARG_LIBS})

  _tamsor_heavy_link(heavy_link ${ARG_LIBS})
  if(ARG_STARTUP AND heavy_link)
    message(FATAL_ERROR "${target} is needed for the first frame but links the heavy ${heavy_link}: "
                        "load it on first use instead (docs/ARCHITECTURE.md, \"Loading on first use\")")
  endif()
  if(ARG_HEAVY OR heavy_link)
    set_target_properties(${target} PROPERTIES TAMSOR_HEAVY TRUE)
  endif()
  # A release (scripts/release.sh): lib/ and qml/ beside bin/, as in the build folder.
  install(TARGETS ${target} LIBRARY DESTINATION lib)
  install(TARGETS ${target}plugin LIBRARY DESTINATION qml/${uri_path})
  install(FILES ${CMAKE_BINARY_DIR}/qml/${uri_path}/qmldir DESTINATION qml/${uri_path})
  if(ARG_STARTUP)
    set_property(GLOBAL APPEND PROPERTY TAMSOR_APP_LIBS ${target})
  else()
    set_property(GLOBAL APPEND PROPERTY TAMSOR_LAZY_MODULES ${target}plugin)
  endif()
endfunction()

# tamsor_on_demand(<name> SOURCES ... [LIBS ...])
# A plain shared library tamsor_<name> (in build/lib) that nothing links in the app: a light
# module loads it the first time it needs it, with OnDemand::entry<F>("tamsor_<name>", "<symbol>")
# (App/platform/OnDemand.h), and calls what it exports with `extern "C"`. This is how a module
# that the first screen needs keeps a heavy library (FFmpeg, speech, OCR…) off the start.
function(tamsor_on_demand name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target tamsor_${name})
  add_library(${target} SHARED ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${TAMSOR_LIB_DIR} TAMSOR_HEAVY TRUE)
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/App)
  target_compile_options(${target} PRIVATE ${TAMSOR_WARNINGS})
  target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_LIBS})
  install(TARGETS ${target} LIBRARY DESTINATION lib)
  set_property(GLOBAL APPEND PROPERTY TAMSOR_ON_DEMAND ${target})
endfunction()
