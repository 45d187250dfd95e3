# Third-party dependencies, all from Debian packages (see scripts/install-deps.sh); the browser
# build's come from Debian's sources, built by scripts/web.sh.
if(EMSCRIPTEN)
  include(KelvaneWebDeps)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(pugixml REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
# The command line of every executable (engine/base/CommandLine.h), header-only.
find_package(CLI11 CONFIG REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)

# Content tools only.
pkg_check_modules(CAIRO IMPORTED_TARGET cairo)
pkg_check_modules(FREETYPE IMPORTED_TARGET freetype2)
pkg_check_modules(VORBISENC IMPORTED_TARGET vorbisenc vorbis ogg)
find_library(MP3LAME_LIBRARY mp3lame)
find_path(MP3LAME_INCLUDE_DIR lame/lame.h)
