# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
# The libraries the game links, for an Android build: built with the game from their source
# trees in BM_ANDROID_DEPS (not kept in this repository; see the README) and offered under the
# target names the desktop build gets from pkg-config, so the rest of the build is the same.
# zlib is the NDK's own.
set(BM_ANDROID_DEPS "${CMAKE_SOURCE_DIR}/android/deps" CACHE PATH
    "Folder holding the source trees SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, jansson, box2d, libpng, mbedtls, curl")
set(BM_TESTS OFF CACHE BOOL "" FORCE)
set(BM_BENCH OFF CACHE BOOL "" FORCE)
set(BM_JNI OFF CACHE BOOL "" FORCE)

# In build order: curl is built on mbedtls, which must be there first.
set(bm_deps SDL2 SDL2_image SDL2_mixer SDL2_ttf jansson box2d libpng mbedtls curl)
set(missing)
foreach(dep ${bm_deps})
  if(NOT EXISTS "${BM_ANDROID_DEPS}/${dep}/CMakeLists.txt")
    list(APPEND missing ${dep})
  endif()
endforeach()
if(missing)
  list(JOIN missing ", " missing)
  message(FATAL_ERROR "Android build: these source trees belong in ${BM_ANDROID_DEPS}: ${missing}")
endif()

# None of their tests.
set(BUILD_TESTING OFF CACHE BOOL "" FORCE)
# libpng (the engine writes screenshots and the captured photo with it), on the NDK's zlib.
set(PNG_SHARED OFF CACHE BOOL "" FORCE)
set(PNG_STATIC ON CACHE BOOL "" FORCE)
set(PNG_TESTS OFF CACHE BOOL "" FORCE)
set(PNG_EXECUTABLES OFF CACHE BOOL "" FORCE)
set(PNG_TOOLS OFF CACHE BOOL "" FORCE)
# mbedTLS is curl's TLS library here: Android has no system OpenSSL for native code.
set(ENABLE_PROGRAMS OFF CACHE BOOL "" FORCE)
set(ENABLE_TESTING OFF CACHE BOOL "" FORCE)
set(USE_SHARED_MBEDTLS_LIBRARY OFF CACHE BOOL "" FORCE)
# curl: HTTP(S) only, over mbedTLS (found as the targets just built), trusting the system's
# certificate folder; no other back end nor the libraries a desktop curl pulls in.
set(CURL_USE_MBEDTLS ON CACHE BOOL "" FORCE)
set(CURL_USE_OPENSSL OFF CACHE BOOL "" FORCE)
set(CURL_USE_LIBPSL OFF CACHE BOOL "" FORCE)
set(CURL_USE_LIBSSH2 OFF CACHE BOOL "" FORCE)
set(USE_LIBIDN2 OFF CACHE BOOL "" FORCE)
set(USE_NGHTTP2 OFF CACHE BOOL "" FORCE)
set(CURL_BROTLI OFF CACHE BOOL "" FORCE)
set(CURL_ZSTD OFF CACHE BOOL "" FORCE)
set(CURL_DISABLE_LDAP ON CACHE BOOL "" FORCE)
set(HTTP_ONLY ON CACHE BOOL "" FORCE)
set(BUILD_CURL_EXE OFF CACHE BOOL "" FORCE)
set(CURL_CA_BUNDLE "none" CACHE STRING "" FORCE)
set(CURL_CA_PATH "/system/etc/security/cacerts" CACHE STRING "" FORCE)
set(mbedtls_src "${BM_ANDROID_DEPS}/mbedtls")
foreach(var MBEDTLS_INCLUDE_DIRS MBEDTLS_INCLUDE_DIR)
  set(${var} "${mbedtls_src}/include" CACHE PATH "" FORCE)
endforeach()
set(MBEDTLS_LIBRARY mbedtls CACHE STRING "" FORCE)
set(MBEDX509_LIBRARY mbedx509 CACHE STRING "" FORCE)
set(MBEDCRYPTO_LIBRARY mbedcrypto CACHE STRING "" FORCE)

foreach(dep ${bm_deps})
  add_subdirectory("${BM_ANDROID_DEPS}/${dep}" "deps/${dep}" EXCLUDE_FROM_ALL)
endforeach()

# An interface target under the desktop's name for what a dependency built.
function(bm_offer name)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(PkgConfig::${name} INTERFACE ${ARGN})
endfunction()
bm_offer(SDL2 SDL2::SDL2 SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer)
bm_offer(SDL2TTF SDL2_ttf::SDL2_ttf)
bm_offer(JANSSON jansson)
bm_offer(BOX2D box2d)
bm_offer(CURL CURL::libcurl)
bm_offer(PNG png_static)
# pnglibconf.h is made in libpng's build folder.
target_include_directories(PkgConfig::PNG INTERFACE "${BM_ANDROID_DEPS}/libpng"
                           "${CMAKE_BINARY_DIR}/deps/libpng")
