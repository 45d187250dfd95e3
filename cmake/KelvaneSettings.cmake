# Build settings of the game: values that builds sharing saves or servers must agree on.
# They reach the code through the generated header "KelvaneBuildSettings.h".

# The guard constant mixed into every settings digest: exactly 28 printable ASCII characters
# (no quote, no backslash). Builds that must read the same save files use the same value;
# changing it makes every stored value of an existing install read as empty.
set(KELVANE_GUARD_KEY "Kelvane:settings-guard#2015!" CACHE STRING "Settings guard constant (28 ASCII bytes)")
string(LENGTH "${KELVANE_GUARD_KEY}" _guard_len)
if(NOT _guard_len EQUAL 28 OR NOT KELVANE_GUARD_KEY MATCHES "^[] !#-[^-~]+$")
  message(FATAL_ERROR "KELVANE_GUARD_KEY must be exactly 28 printable ASCII characters without quote or "
    "backslash (got ${_guard_len} characters)")
endif()

# Base addresses (scheme, host and port, no trailing slash) of the game's servers. The defaults
# point at a local server of the generated server tree.
set(KELVANE_RESOURCE_SERVER "http://127.0.0.1:8470" CACHE STRING "Base address of the resource server")
set(KELVANE_HELP_SERVER "http://127.0.0.1:8470" CACHE STRING "Base address of the help server")
set(KELVANE_RANK_SERVER "http://127.0.0.1:8470" CACHE STRING "Base address of the ranking server")
set(KELVANE_ACTIVITY_SERVER "http://127.0.0.1:8470" CACHE STRING "Base address of the activity API server")
set(KELVANE_GAME_ACTIVITY_SERVER "http://127.0.0.1:8470" CACHE STRING "Base address of the game-activity server")

# Application key the desktop host answers to "getAPPKEY" (the "game" parameter of ranking and
# activity requests). A Java host answers with its own.
set(KELVANE_APP_KEY "kelvanehd" CACHE STRING "Application key of the desktop host")

# Where the share screenshot is written for the host's share dialog. Empty: "tmpshare.png" in the
# writable folder (desktop); an Android build sets the device's shared storage, "/sdcard/tmpshare.png".
set(KELVANE_SHARE_PICTURE_PATH "" CACHE STRING "File of the share screenshot (empty: writable folder)")

set(_gen ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/KelvaneBuildSettings.h.in ${_gen}/KelvaneBuildSettings.h @ONLY)
add_library(kelvane_settings INTERFACE)
target_include_directories(kelvane_settings INTERFACE ${_gen})
