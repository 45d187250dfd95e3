# The reward screens share the result screen's headless stage (the game's package, a fresh store).
target_sources(test_rewards PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/progression/ProgressionStage.cpp)
target_include_directories(test_rewards PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/progression)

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
