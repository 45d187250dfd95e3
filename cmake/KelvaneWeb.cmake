# The browser build's program and page (scripts/web.sh, docs/web.md): kelvane.js, kelvane.wasm,
# kelvane.data and kelvane-rest.data (the game's package in two parts, mounted at /package) beside
# index.html, made from web/shell.html, in ${CMAKE_BINARY_DIR}/site. The target kelvane_site builds
# it all.
if(KELVANE_CONTENT_DIR)
  set(_web_package ${KELVANE_CONTENT_DIR}/package)
else()
  set(_web_package ${CMAKE_BINARY_DIR}/content/package)
endif()
if(NOT EXISTS ${_web_package})
  message(FATAL_ERROR "The web build packages generated content: no ${_web_package} (set KELVANE_CONTENT_DIR)")
endif()
set(_web_dir ${PROJECT_SOURCE_DIR}/web)
set(KELVANE_SITE_DIR ${CMAKE_BINARY_DIR}/site)

# The package in two parts (docs/web.md): what the welcome screen and the menu read comes with the
# page in kelvane.data; the rest, in kelvane-rest.data with its loader kelvane-rest.js, is fetched
# once the game runs. The list of the rest's files goes with the first part, so the game knows which
# files to wait for; the rest brings a marker file of its own, so the game sees it has arrived.
file(STRINGS ${_web_dir}/preload.txt _web_preload REGEX "^[^#]")
# A changed list changes the build's commands: configure again then.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_web_dir}/preload.txt)
file(GLOB_RECURSE _web_all RELATIVE ${_web_package} ${_web_package}/*)
set(_web_rest ${_web_all})
list(REMOVE_ITEM _web_rest ${_web_preload})
list(SORT _web_rest)
set(_web_preload_args "")
set(_web_excludes "")
foreach(_file IN LISTS _web_preload)
  if(NOT EXISTS ${_web_package}/${_file})
    message(FATAL_ERROR "web/preload.txt names ${_file}, which the package does not have")
  endif()
  list(APPEND _web_preload_args "SHELL:--preload-file ${_web_package}/${_file}@/package/${_file}")
  list(APPEND _web_excludes ${_web_package}/${_file})
endforeach()
string(REPLACE ";" "\n" _web_rest_text "${_web_rest}")
file(WRITE ${CMAKE_BINARY_DIR}/web-rest-files.txt "${_web_rest_text}\n")
file(WRITE ${CMAKE_BINARY_DIR}/web-rest-ready "the rest of the package is here\n")
find_program(KELVANE_FILE_PACKAGER file_packager PATHS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools
             NO_DEFAULT_PATH REQUIRED)
add_custom_command(OUTPUT ${KELVANE_SITE_DIR}/kelvane-rest.data ${KELVANE_SITE_DIR}/kelvane-rest.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVANE_SITE_DIR}
  COMMAND ${KELVANE_FILE_PACKAGER} ${KELVANE_SITE_DIR}/kelvane-rest.data
          --preload ${_web_package}@/package ${CMAKE_BINARY_DIR}/web-rest-ready@/web/rest-ready
          --exclude ${_web_excludes} --js-output=${KELVANE_SITE_DIR}/kelvane-rest.js
  DEPENDS ${_web_dir}/preload.txt ${CMAKE_BINARY_DIR}/web-rest-files.txt
  COMMENT "The rest of the package for the web (kelvane-rest.data)"
  VERBATIM)
add_custom_target(kelvane_site_rest DEPENDS ${KELVANE_SITE_DIR}/kelvane-rest.data)

# In a file: the build tool would take the dollar signs for its own.
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set_target_properties(kelvane PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${KELVANE_SITE_DIR}
  SUFFIX ".html"
  LINK_DEPENDS "${_web_dir}/shell.html;${_web_dir}/pre.js;${_web_dir}/preload.txt")
target_link_options(kelvane PRIVATE
  # The loop waits for the browser's next animation frame in the middle of the game's own
  # loops (asyncify), so the desktop's loops, scripts included, run unchanged.
  "SHELL:-s ASYNCIFY=1" "SHELL:-s ASYNCIFY_STACK_SIZE=131072"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=134217728"
  # The HTTP client's fetches go straight to the network: emscripten's own IndexedDB cache of
  # fetched files is left out (a lookup there first would delay every request).
  "SHELL:-s FETCH=1" "SHELL:-s FETCH_SUPPORT_INDEXEDDB=0" "SHELL:-s FORCE_FILESYSTEM=1" -lidbfs.js
  "SHELL:-s EXIT_RUNTIME=1" "SHELL:-s MINIFY_HTML=0"
  # SDL's audio resumes the Web Audio context on the first tap through emscripten's helper.
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json"
  "SHELL:-s EXPORTED_FUNCTIONS=[_main,_malloc,_free,_kelvane_web_back,_kelvane_stream_start,_kelvane_stream_chunk,_kelvane_stream_end]"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS,callMain]"
  "SHELL:-s MIN_WEBGL_VERSION=1" "SHELL:-s MAX_WEBGL_VERSION=2"
  ${_web_preload_args}
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/web-rest-files.txt@/web/rest-files.txt"
  "SHELL:--shell-file ${_web_dir}/shell.html"
  "SHELL:--pre-js ${_web_dir}/pre.js")

# index.html, and host.js when the page has one (docs/web.md).
add_custom_target(kelvane_site ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KELVANE_SITE_DIR}/kelvane.html ${KELVANE_SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DSRC=${_web_dir} -DDST=${KELVANE_SITE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/KelvaneWebFiles.cmake
  DEPENDS kelvane kelvane_site_rest
  COMMENT "The web site in ${KELVANE_SITE_DIR}")
