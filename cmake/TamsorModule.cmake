# Helpers shared by every subsystem's CMakeLists.txt.

set(TAMSOR_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)

# tamsor_module(<subsystem> URI <Tamsor.X> [SOURCES ...] [QML_FILES ...] [RESOURCES ...] [LIBS ...])
# Builds App/<subsystem> as the shared library tamsor_<subsystem>, a QML module under
# qrc:/qt/qml/<URI as path>. Its types register when the library loads, so linking it is enough.
function(tamsor_module sub)
  cmake_parse_arguments(ARG "" "URI" "SOURCES;QML_FILES;RESOURCES;LIBS" ${ARGN})
  set(target tamsor_${sub})
  string(REPLACE "." "/" uri_path ${ARG_URI})
  qt_add_library(${target} SHARED)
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
    ${qml_args})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/App)
  target_compile_options(${target} PRIVATE ${TAMSOR_WARNINGS})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick QCoro6::Core ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY TAMSOR_APP_LIBS ${target})
endfunction()
