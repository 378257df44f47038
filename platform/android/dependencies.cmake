# The libraries the game links, for an Android build: built with the game from their source
# trees in BM_ANDROID_DEPS (not kept in this repository; see the README) and offered under the
# target names the desktop build gets from pkg-config, so the rest of the build is the same.
set(BM_ANDROID_DEPS "${CMAKE_SOURCE_DIR}/android/deps" CACHE PATH
    "Folder holding the source trees SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, jansson, box2d, curl")
set(BM_TESTS OFF CACHE BOOL "" FORCE)
set(BM_BENCH OFF CACHE BOOL "" FORCE)
set(BM_JNI OFF CACHE BOOL "" FORCE)

foreach(dep SDL2 SDL2_image SDL2_mixer SDL2_ttf jansson box2d curl)
  if(NOT EXISTS "${BM_ANDROID_DEPS}/${dep}/CMakeLists.txt")
    message(FATAL_ERROR "Android build: the ${dep} source tree belongs in ${BM_ANDROID_DEPS}/${dep}")
  endif()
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
