# Whole-program runs of the kelvane executable: the unit tests of this folder start it themselves
# (their pack archives are read with the content check's library), and the QA script plays level 1
# by picture names and conditions on a fresh data folder (starting in its play scene, --level 1).
target_compile_definitions(test_app PRIVATE KELVANE_EXECUTABLE="$<TARGET_FILE:kelvane>")
target_link_libraries(test_app PRIVATE levelcheck_core)
add_dependencies(test_app kelvane)

set(_qa_data ${CMAKE_CURRENT_BINARY_DIR}/qa-level-1-data)
add_test(NAME AppScript.qa-level-1.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_qa_data})
set_tests_properties(AppScript.qa-level-1.clean PROPERTIES FIXTURES_SETUP app_qa_level_1)
add_test(NAME AppScript.qa-level-1
         COMMAND $<TARGET_FILE:kelvane> --headless --classic --lang en --seed 5 --level 1 --data-dir ${_qa_data}
                 --package ${KELVANE_PACKAGE_DIR} --script ${CMAKE_CURRENT_LIST_DIR}/scripts/qa-level-1.kvs)
set_tests_properties(AppScript.qa-level-1 PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED app_qa_level_1
  PASS_REGULAR_EXPRESSION
  "node btn_game_pause1.png tag=2001 x=745 y=419 w=52 h=52 item\n[^#]*node Start/bg_pause.png tag=-1 x=400 y=[0-9.]+ w=460 h=310\n[^#]*node Start/btn_pause_bg1.png tag=7001 [^\n]* item\nnode Start/btn_pause_bg1.png tag=7004 [^\n]* item\n[^#]*\nscene ResultScene\n"
  # A failed command prints "FILE:LINE: command: reason"; the missions list opening under the pause
  # dialog would show its rows.
  FAIL_REGULAR_EXPRESSION "\\.kvs:[0-9]+: ;common/bg_targets.png")

# The weekly race's scripts run against the real kelvane-server, which the test starts on a free
# loopback port (server/load's ServerFleet) and stops before the offline part.
target_link_libraries(test_app PRIVATE kelvane_server_load)
target_compile_definitions(test_app PRIVATE KELVANE_SERVER_BIN="$<TARGET_FILE:kelvane-server>")
add_dependencies(test_app kelvane-server)

# The short soak: a fresh install plays levels 1 to 40 through the real screens over its own
# kelvane-server (a loss at a chapter's start, a revive, a declined revive), then level 99 on through
# the first pack's download to level 101, the progress keys checked after every round; the whole
# game and the run with kills are separate commands (docs/soak.md).
if(TARGET kelvane-server AND TARGET kelvane-soak)
  add_test(NAME Soak.ShortForm
           COMMAND $<TARGET_FILE:kelvane-soak> --short --work ${CMAKE_CURRENT_BINARY_DIR}/soak-short
                   --game $<TARGET_FILE:kelvane> --server $<TARGET_FILE:kelvane-server>
                   --content ${KELVANE_SERVER_DIR} --package ${KELVANE_PACKAGE_DIR})
  set_tests_properties(Soak.ShortForm PROPERTIES TIMEOUT 300)
  # The short race soak: two modes of the weekly race downloaded and cleared online (one loss on
  # the way), the first pack saved and played with the server stopped.
  add_test(NAME Soak.RaceShortForm
           COMMAND $<TARGET_FILE:kelvane-soak> --race --short --work ${CMAKE_CURRENT_BINARY_DIR}/soak-race-short
                   --game $<TARGET_FILE:kelvane> --server $<TARGET_FILE:kelvane-server>
                   --content ${KELVANE_SERVER_DIR} --package ${KELVANE_PACKAGE_DIR})
  set_tests_properties(Soak.RaceShortForm PROPERTIES TIMEOUT 300)
endif()

# The installed build: `cmake --install` under a fresh prefix, then the installed game started
# headless from a folder of its own without --package (it must reach its main menu with the
# installed pictures) and the installed server started without --content (it must serve the
# installed content tree).
add_test(NAME Install.GameAndServerFromPrefix
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install-check.sh ${PROJECT_BINARY_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/install-check ${CMAKE_CURRENT_LIST_DIR}/scripts/installed-menu.kvs)
set_tests_properties(Install.GameAndServerFromPrefix PROPERTIES TIMEOUT 120
  ENVIRONMENT "CMAKE=${CMAKE_COMMAND}")

# The command-line test runs every executable of the build (the content generators only when
# their libraries were found).
set(_programs "")
foreach(_t kelvane kelvane-demo kelvane-server kelvane-load kelvane-soak levelgen levelcheck uigen uishowcase
           kelvane-pack)
  if(TARGET ${_t})
    string(APPEND _programs "$<TARGET_FILE:${_t}>|")
    add_dependencies(test_app ${_t})
  endif()
endforeach()
target_compile_definitions(test_app PRIVATE KELVANE_PROGRAMS="${_programs}")
