# The weekly race's tests against the game's own server start the real kelvane-server binary on a
# free loopback port (server/load's ServerFleet), with the generated content tree.
if(TARGET kelvane-server)
  target_link_libraries(test_menu PRIVATE kelvane_server_load)
  target_compile_definitions(test_menu PRIVATE KELVANE_SERVER_BIN="$<TARGET_FILE:kelvane-server>")
  add_dependencies(test_menu kelvane-server)
endif()

# The kelvane executable headless over its own kelvane-server (a free loopback port, fresh data
# folders for both; see run-over-server.sh): start-up through the main menu, where play leads, the
# pack download, the menu's items and the back key, and a server that cannot be reached.
if(NOT TARGET kelvane-server)
  message(STATUS "menu script tests: skipped (this build has no kelvane-server)")
  return()
endif()

set(_runner ${CMAKE_CURRENT_LIST_DIR}/run-over-server.sh)
set(_menu_scripts start play-new play-played pack items unreachable)
set(_menu_pass_start "KEY_DATE_SERVER=[0-9]+-[0-9]+-[0-9]+\n[^#]*beginTime=[0-9]+-[0-9]+-[0-9]+[^#]*scene StartScene\n")
set(_menu_pass_play-new "scene LevelScene\n[^#]*round level=0 ")
set(_menu_pass_play-played "round level=0 ")
set(_menu_pass_pack "GET /quillbrook/text.zip 200[^#]*round level=100 |round level=100 [^#]*GET /quillbrook/text.zip 200")
set(_menu_pass_items "host: quitGame, stopping")
foreach(name ${_menu_scripts})
  set(_args)
  if(name STREQUAL "unreachable")
    set(_args --unreachable)
  endif()
  add_test(NAME MenuScript.${name}
           COMMAND bash ${_runner} ${_args} $<TARGET_FILE:kelvane-server> ${KELVANE_SERVER_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/menu-script-${name} $<TARGET_FILE:kelvane>
                   --lang en --seed 5 --package ${KELVANE_PACKAGE_DIR}
                   --script ${CMAKE_CURRENT_LIST_DIR}/scripts/menu-${name}.kvs)
  # A failed command prints "FILE:LINE: command: reason".
  set_tests_properties(MenuScript.${name} PROPERTIES TIMEOUT 120
    FAIL_REGULAR_EXPRESSION "\\.kvs:[0-9]+: ${_menu_fail_${name}}")
  if(DEFINED _menu_pass_${name})
    set_tests_properties(MenuScript.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${_menu_pass_${name}}")
  endif()
endforeach()
