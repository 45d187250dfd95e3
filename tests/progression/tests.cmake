# The game played in the real program, headless, from a fresh data folder, through the real screens
# from the main menu on; over the game's own server when the build has one (its menu, rank and
# race requests answered there), else with the build's addresses (where nothing needs to answer).
function(progression_script name script pass)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/script-${name})
  set(game_args --lang en --seed 7 --package ${KELVANE_PACKAGE_DIR} --script ${CMAKE_CURRENT_LIST_DIR}/scripts/${script})
  if(TARGET kelvane-server)
    add_test(NAME ProgressionScript.${name}
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/menu/run-over-server.sh $<TARGET_FILE:kelvane-server>
                     ${KELVANE_SERVER_DIR} ${work} $<TARGET_FILE:kelvane> ${game_args})
  else()
    add_test(NAME ProgressionScript.${name}.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${work})
    set_tests_properties(ProgressionScript.${name}.clean PROPERTIES FIXTURES_SETUP script_${name})
    add_test(NAME ProgressionScript.${name} COMMAND $<TARGET_FILE:kelvane> --headless --classic --data-dir ${work} ${game_args})
    set_tests_properties(ProgressionScript.${name} PROPERTIES FIXTURES_REQUIRED script_${name})
  endif()
  # A failed command prints "FILE:LINE: command: reason".
  set_tests_properties(ProgressionScript.${name} PROPERTIES TIMEOUT 120
    FAIL_REGULAR_EXPRESSION "${script}:[0-9]+:" PASS_REGULAR_EXPRESSION "${pass}")
endfunction()

# Chapters 0 to 3 (levels 1 to 30) through level select, each round solved through the touch path
# and scored by the result screen, the slot checked at every chapter end; then a second slot made on
# the save-slot screen plays three levels and the first stays as it was.
progression_script(ChaptersZeroToThreeThenASecondSlot chapters0to3.kvs
  "iStart_1=4\ncurrentlevle_1=0\nscore_1=30000\ntool_num_0_1=5\ntool_num_1_1=5\ntool_num_2_1=4\ntool_num_3_1=1\n[^#]*currentlevle_2=3\nscore_2=3000\n")
