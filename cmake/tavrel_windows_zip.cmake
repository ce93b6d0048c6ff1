# The Windows packages, both in dist/ of the source tree and part of the default build of the
# Windows tree:
#   tavrel-<version>-windows-x86_64.zip  the programs that tavrel_windows_zip(target) names,
#       stripped, beside README.txt, LICENSE.txt and THIRD-PARTY-NOTICES.txt (CR LF), packed by
#       scripts/pack-windows;
#   tavrel-<version>-windows-x86_64.msi  a per-user installer of the same files, built by
#       packaging/windows/make-msi with wixl and msibuild (Debian's wixl and msitools), when
#       they are installed.
# The programs' resources (manifest, version information, icon) come from
# tavrel_windows_resources.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/tavrel_windows_resources.cmake)

# Puts the program target into the packages.
function(tavrel_windows_zip target)
  set_property(GLOBAL APPEND PROPERTY tavrel_windows_zip_programs ${target})
endfunction()

# Gives tavrel-cli.exe, whose target the cli folder defines, its resources and the DLL search
# rule; then defines the packages once every program of the directory is known.
function(tavrel_define_windows_zip)
  if(TARGET tavrel-cli)
    tavrel_windows_resources(tavrel-cli MANIFEST ${TAVREL_ROOT}/packaging/windows/tavrel-cli.manifest.in
      DESCRIPTION_ZH "${TAVREL_PRODUCT_NAME_ZH_CN}（命令行过滤程序）"
      DESCRIPTION_EN "${TAVREL_PRODUCT_NAME_EN}, as a command-line filter")
    target_link_libraries(tavrel-cli PRIVATE tavrel::app::win32::dll_search)
  endif()

  get_property(programs GLOBAL PROPERTY tavrel_windows_zip_programs)
  set(base ${TAVREL_ROOT}/dist/tavrel-${PROJECT_VERSION}-windows-x86_64)
  set(windows_dir ${TAVREL_ROOT}/packaging/windows)
  # The README's title is the product's name, underlined to its width: a Chinese character takes
  # three bytes of UTF-8 and two columns.
  set(title "${TAVREL_PRODUCT_NAME_ZH_CN} for Windows")
  string(LENGTH "${title}" bytes)
  string(REGEX REPLACE "[ -~]" "" wide "${title}")
  string(LENGTH "${wide}" wide_bytes)
  math(EXPR columns "${bytes} - ${wide_bytes} / 3")
  string(REPEAT "=" ${columns} TAVREL_README_RULE)
  set(readme ${CMAKE_BINARY_DIR}/windows-resources/README.txt)
  configure_file(${windows_dir}/README.txt.in ${readme} @ONLY)
  set(copyright ${TAVREL_ROOT}/packaging/copyright)
  set(notices ${CMAKE_BINARY_DIR}/windows-resources/THIRD-PARTY-NOTICES.txt)
  set(files "")
  foreach(program IN LISTS programs)
    list(APPEND files $<TARGET_FILE:${program}>)
  endforeach()
  add_custom_command(OUTPUT ${notices}
    COMMAND ${windows_dir}/windows-notices ${notices}
    DEPENDS ${windows_dir}/windows-notices
    COMMENT "Gathering the third-party notices")
  add_custom_command(OUTPUT ${base}.zip
    COMMAND ${TAVREL_ROOT}/scripts/pack-windows ${base}.zip ${CMAKE_STRIP} ${copyright} ${readme}
            ${notices} ${files}
    DEPENDS ${programs} ${readme} ${copyright} ${notices} ${TAVREL_ROOT}/scripts/pack-windows
    COMMENT "Packing ${base}.zip")
  add_custom_target(tavrel_windows_zip ALL DEPENDS ${base}.zip)

  find_program(TAVREL_WIXL wixl)
  find_program(TAVREL_MSIBUILD msibuild)
  if(NOT TAVREL_WIXL OR NOT TAVREL_MSIBUILD)
    message(STATUS "wixl or msibuild is missing: no MSI (make deps installs them)")
    return()
  endif()
  set(TAVREL_WINDOWS_MSI ${base}.msi PARENT_SCOPE)
  add_custom_command(OUTPUT ${base}.msi
    COMMAND ${windows_dir}/make-msi ${base}.msi ${PROJECT_VERSION} ${base}.zip
            ${TAVREL_WINDOWS_ICON}
    DEPENDS ${base}.zip ${TAVREL_WINDOWS_ICON} ${windows_dir}/make-msi ${windows_dir}/tavrel.wxs.in
    COMMENT "Building ${base}.msi")
  add_custom_target(tavrel_windows_msi ALL DEPENDS ${base}.msi)
  add_dependencies(tavrel_windows_msi tavrel_windows_icon)
endfunction()
cmake_language(DEFER CALL tavrel_define_windows_zip)
