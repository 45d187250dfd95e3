# From the main menu over the game's own server: the lucky draw and the album, and back.
if(TARGET kelvane-server)
  add_test(NAME RewardsScript.menu
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/menu/run-over-server.sh $<TARGET_FILE:kelvane-server>
                   ${KELVANE_SERVER_DIR} ${CMAKE_CURRENT_BINARY_DIR}/rewards-script $<TARGET_FILE:kelvane>
                   --lang en --seed 5 --package ${KELVANE_PACKAGE_DIR}
                   --script ${CMAKE_CURRENT_LIST_DIR}/scripts/rewards-menu.kvs)
  set_tests_properties(RewardsScript.menu PROPERTIES TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    FAIL_REGULAR_EXPRESSION "\\.kvs:[0-9]+: ")
endif()
