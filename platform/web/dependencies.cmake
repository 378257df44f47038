# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# The libraries the browser build links: built once from Debian's source packages into
# BM_WEB_DEPS by tools/deps_web.sh and offered under the target names the desktop build gets
# from pkg-config, so the rest of the build is the same. HTTP goes through the browser's fetch.
set(BM_WEB_DEPS "${CMAKE_SOURCE_DIR}/.cache/web" CACHE PATH "tools/deps_web.sh's cache folder")
set(BM_TESTS OFF CACHE BOOL "" FORCE)
set(BM_BENCH OFF CACHE BOOL "" FORCE)
set(BM_JNI OFF CACHE BOOL "" FORCE)

set(BM_WEB_PREFIX "${BM_WEB_DEPS}/prefix")
# Wasm SIMD, as the libraries were built (tools/deps_web.sh).
add_compile_options(-msimd128)
if(NOT EXISTS "${BM_WEB_DEPS}/deps-5")
  message(FATAL_ERROR "Web build: no libraries in ${BM_WEB_DEPS}; run: source tools/deps_web.sh && bm_web_deps")
endif()

# An interface target under the desktop's name for libraries in the cache.
function(bm_offer name)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${ARGN})
    list(APPEND libs "${BM_WEB_PREFIX}/lib/lib${lib}.a")
  endforeach()
  target_link_libraries(PkgConfig::${name} INTERFACE ${libs})
  target_include_directories(PkgConfig::${name} INTERFACE
    "${BM_WEB_PREFIX}/include/SDL2" "${BM_WEB_PREFIX}/include")
endfunction()
bm_offer(SDL2 SDL2_image SDL2_mixer SDL2)
bm_offer(SDL2TTF SDL2_ttf freetype)
bm_offer(JANSSON jansson)
bm_offer(BOX2D box2d)
bm_offer(PNG png16 z)
bm_offer(CURL)
target_include_directories(PkgConfig::BOX2D INTERFACE "${BM_WEB_PREFIX}/include")
