# Copies the page's own files (web/ beside the shell: host.js, the service worker, the manifest and
# icons, when there) into the site folder. Run by the kelvane_site target.
file(GLOB _files LIST_DIRECTORIES false "${SRC}/*")
foreach(_file IN LISTS _files)
  get_filename_component(_name ${_file} NAME)
  if(_name STREQUAL "shell.html" OR _name STREQUAL "pre.js")
    continue()
  endif()
  file(COPY ${_file} DESTINATION ${DST})
endforeach()
