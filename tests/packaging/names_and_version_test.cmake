# SPDX-License-Identifier: MIT
# The version and the name in the files that the build does not write, against the ones set in
# CMakeLists.txt: the web page's package.json and its lock (npm wants three numbers: 1.1 is
# 1.1.0 there) and the MSI's product name.
#   cmake -DROOT=... -DVERSION=... -DNAME=... -P names_and_version_test.cmake
set(npm_version ${VERSION})
string(REGEX MATCHALL "[0-9]+" parts "${VERSION}")
list(LENGTH parts count)
if(count EQUAL 2)
  string(APPEND npm_version ".0")
endif()

set(failures "")
file(READ ${ROOT}/app/web/package.json package)
string(JSON shown GET "${package}" version)
if(NOT shown STREQUAL npm_version)
  list(APPEND failures "app/web/package.json has version ${shown}, not ${npm_version}")
endif()
file(READ ${ROOT}/app/web/package-lock.json lock)
string(JSON locked GET "${lock}" version)
string(JSON locked_root GET "${lock}" packages "" version)
if(NOT locked STREQUAL npm_version OR NOT locked_root STREQUAL npm_version)
  list(APPEND failures "app/web/package-lock.json has version ${locked} and ${locked_root}, not ${npm_version}")
endif()

file(READ ${ROOT}/packaging/windows/tavrel.wxs.in wxs)
if(NOT wxs MATCHES "<Product Id=\"\\*\" Name=\"([^\"]*)\"")
  list(APPEND failures "packaging/windows/tavrel.wxs.in has no product name")
elseif(NOT CMAKE_MATCH_1 STREQUAL NAME)
  list(APPEND failures "the MSI's product name is ${CMAKE_MATCH_1}, not ${NAME}")
endif()

if(failures)
  list(JOIN failures "\n" message)
  message(FATAL_ERROR "${message}")
endif()
message(STATUS "package.json ${shown}, the MSI's product ${NAME}")
