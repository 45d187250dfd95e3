# The browser build's program and page (scripts/web.sh, docs/web.md): kelvane.js, kelvane.wasm and
# kelvane.data (the game's package, mounted at /package) beside index.html, made from
# web/shell.html, in ${CMAKE_BINARY_DIR}/site. The target kelvane_site builds it all.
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

set_target_properties(kelvane PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${KELVANE_SITE_DIR}
  SUFFIX ".html"
  LINK_DEPENDS "${_web_dir}/shell.html;${_web_dir}/pre.js")
target_link_options(kelvane PRIVATE
  # The loop waits for the browser's next animation frame in the middle of the game's own
  # loops (asyncify), so the desktop's loops, scripts included, run unchanged.
  "SHELL:-s ASYNCIFY=1" "SHELL:-s ASYNCIFY_STACK_SIZE=131072"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1" "SHELL:-s INITIAL_MEMORY=134217728"
  "SHELL:-s FETCH=1" "SHELL:-s FORCE_FILESYSTEM=1" -lidbfs.js
  "SHELL:-s EXIT_RUNTIME=1" "SHELL:-s MINIFY_HTML=0"
  "SHELL:-s EXPORTED_FUNCTIONS=[_main,_kelvane_web_back]"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=[FS,callMain]"
  "SHELL:-s MIN_WEBGL_VERSION=1" "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:--preload-file ${_web_package}@/package"
  "SHELL:--shell-file ${_web_dir}/shell.html"
  "SHELL:--pre-js ${_web_dir}/pre.js")

# index.html, and host.js when the page has one (docs/web.md).
add_custom_target(kelvane_site ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KELVANE_SITE_DIR}/kelvane.html ${KELVANE_SITE_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -DSRC=${_web_dir} -DDST=${KELVANE_SITE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/KelvaneWebFiles.cmake
  DEPENDS kelvane
  COMMENT "The web site in ${KELVANE_SITE_DIR}")
