# The libraries of the browser build: built by scripts/web.sh with emcc into one prefix
# (KELVANE_WEB_DEPS) and given the same target names as the desktop's packages, so the layers link
# the same way. Threads are not used on the web (docs/web.md); libcurl has no place there: the
# HTTP client runs on the browser's fetch.
set(KELVANE_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for the web by scripts/web.sh")
if(NOT KELVANE_WEB_DEPS OR NOT EXISTS "${KELVANE_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "The web build needs its libraries: run scripts/web.sh (KELVANE_WEB_DEPS='${KELVANE_WEB_DEPS}')")
endif()

function(kelvane_web_library target)
  cmake_parse_arguments(ARG "" "" "LIBS;INCLUDES;LINK" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(_libs "")
  foreach(_lib IN LISTS ARG_LIBS)
    if(NOT EXISTS "${KELVANE_WEB_DEPS}/lib/${_lib}")
      message(FATAL_ERROR "web library missing: ${KELVANE_WEB_DEPS}/lib/${_lib}")
    endif()
    list(APPEND _libs "${KELVANE_WEB_DEPS}/lib/${_lib}")
  endforeach()
  set(_inc "${KELVANE_WEB_DEPS}/include")
  foreach(_dir IN LISTS ARG_INCLUDES)
    list(APPEND _inc "${KELVANE_WEB_DEPS}/include${_dir}")
  endforeach()
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${_inc}"
    INTERFACE_LINK_LIBRARIES "${_libs};${ARG_LINK}")
endfunction()

kelvane_web_library(ZLIB::ZLIB LIBS libz.a INCLUDES "")
kelvane_web_library(PkgConfig::MINIZIP LIBS libminizip.a INCLUDES "/minizip" LINK ZLIB::ZLIB)
kelvane_web_library(PkgConfig::SDL2 LIBS libSDL2.a INCLUDES "/SDL2")
kelvane_web_library(PkgConfig::SDL2_IMAGE LIBS libSDL2_image.a INCLUDES "/SDL2" LINK PkgConfig::SDL2)
kelvane_web_library(PkgConfig::SDL2_MIXER LIBS libSDL2_mixer.a INCLUDES "/SDL2" LINK PkgConfig::SDL2)
kelvane_web_library(Freetype::Freetype LIBS libfreetype.a INCLUDES "/freetype2" LINK ZLIB::ZLIB)
kelvane_web_library(PkgConfig::SDL2_TTF LIBS libSDL2_ttf.a INCLUDES "/SDL2" LINK "PkgConfig::SDL2;Freetype::Freetype")
kelvane_web_library(pugixml::pugixml LIBS libpugixml.a INCLUDES "")
kelvane_web_library(OpenSSL::Crypto LIBS libcrypto.a INCLUDES "")
kelvane_web_library(nlohmann_json::nlohmann_json INCLUDES "")
# The command line (engine/base/CommandLine.h), header-only: scripts/web.sh copies Debian's CLI11
# headers into the prefix, so the system's include folder stays out of the browser build.
kelvane_web_library(CLI11::CLI11 INCLUDES "")
# Nothing to link: no libcurl, no threads on the web.
add_library(CURL::libcurl INTERFACE IMPORTED GLOBAL)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
