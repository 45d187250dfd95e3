# Build settings of the game: values that builds sharing saves or servers must agree on.
# They reach the code through the generated header "KelvaneBuildSettings.h".

# The guard constant mixed into every settings digest (28 bytes). Builds that must read the
# same save files use the same value.
set(KELVANE_GUARD_KEY "" CACHE STRING "Settings guard constant (empty: the built-in default)")

set(_gen ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/KelvaneBuildSettings.h.in ${_gen}/KelvaneBuildSettings.h @ONLY)
add_library(kelvane_settings INTERFACE)
target_include_directories(kelvane_settings INTERFACE ${_gen})
