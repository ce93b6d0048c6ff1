# The Windows programs' resources, compiled with windres from packaging/windows: the application
# manifest, the version information (Chinese and English) from the project version, and for the
# window the icon, written by write_icon (built for and run on the build machine) from the window
# icon's picture.
enable_language(RC)

set(tavrel_windows_dir ${TAVREL_ROOT}/packaging/windows)
set(tavrel_resources_dir ${CMAKE_BINARY_DIR}/windows-resources)
set(TAVREL_WINDOWS_ICON ${tavrel_resources_dir}/tavrel.ico)

set(tavrel_version_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
foreach(part IN ITEMS PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND tavrel_version_parts 0)
  else()
    list(APPEND tavrel_version_parts ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN tavrel_version_parts "," TAVREL_FILE_VERSION_COMMAS)
list(JOIN tavrel_version_parts "." TAVREL_FILE_VERSION_DOTS)

# The icon writer, compiled by the build machine's compiler: it draws with the window's own
# picture code.
find_program(TAVREL_HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(tavrel_host_warnings -Wall -Wextra)
if(TAVREL_WERROR)
  list(APPEND tavrel_host_warnings -Werror)
endif()
set(tavrel_write_icon ${tavrel_resources_dir}/write_icon)
add_custom_command(OUTPUT ${tavrel_write_icon}
  COMMAND ${TAVREL_HOST_CXX} -std=c++20 -O1 ${tavrel_host_warnings} -I${TAVREL_ROOT}
          ${tavrel_windows_dir}/write_icon.cpp ${TAVREL_ROOT}/app/window/pictures.cpp -lz
          -o ${tavrel_write_icon}
  DEPENDS ${tavrel_windows_dir}/write_icon.cpp ${TAVREL_ROOT}/app/window/pictures.cpp
          ${TAVREL_ROOT}/app/window/pictures.h
  COMMENT "Building the icon writer for the build machine")
add_custom_command(OUTPUT ${TAVREL_WINDOWS_ICON}
  COMMAND ${tavrel_write_icon} ${TAVREL_WINDOWS_ICON}
  DEPENDS ${tavrel_write_icon}
  COMMENT "Writing the icon tavrel.ico")
add_custom_target(tavrel_windows_icon DEPENDS ${TAVREL_WINDOWS_ICON})

# tavrel_windows_resources(target MANIFEST file.in DESCRIPTION_ZH text DESCRIPTION_EN text [ICON])
function(tavrel_windows_resources target)
  cmake_parse_arguments(ARG "ICON" "MANIFEST;DESCRIPTION_ZH;DESCRIPTION_EN" "" ${ARGN})
  get_target_property(TAVREL_RC_NAME ${target} OUTPUT_NAME)
  if(NOT TAVREL_RC_NAME)
    set(TAVREL_RC_NAME ${target})
  endif()
  set(TAVREL_RC_FILE_NAME ${TAVREL_RC_NAME}.exe)
  set(TAVREL_RC_DESCRIPTION_ZH ${ARG_DESCRIPTION_ZH})
  set(TAVREL_RC_DESCRIPTION_EN ${ARG_DESCRIPTION_EN})
  set(TAVREL_RC_MANIFEST ${tavrel_resources_dir}/${TAVREL_RC_NAME}.manifest)
  configure_file(${ARG_MANIFEST} ${TAVREL_RC_MANIFEST} @ONLY)
  set(depends ${TAVREL_RC_MANIFEST})
  if(ARG_ICON)
    set(TAVREL_RC_PARTS "the manifest, the icon and the version information")
    set(TAVREL_RC_ICON_LINE "1 ICON \"${TAVREL_WINDOWS_ICON}\"")
    list(APPEND depends ${TAVREL_WINDOWS_ICON})
    add_dependencies(${target} tavrel_windows_icon)
  else()
    set(TAVREL_RC_PARTS "the manifest and the version information")
    set(TAVREL_RC_ICON_LINE "")
  endif()
  set(rc ${tavrel_resources_dir}/${TAVREL_RC_NAME}.rc)
  configure_file(${tavrel_windows_dir}/program.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS
                              "${depends}")
  target_sources(${target} PRIVATE ${rc})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:RC>:-c65001>)
endfunction()
