# The normal game played in the real program, headless, from a fresh data folder: from the main
# menu through level select, chapters 0 to 3 (levels 1 to 30), each round solved through the touch
# path and scored by the result screen, the slot's progress checked at every chapter end; then a
# second slot made on the save-slot screen plays three levels and the first stays as it was. Over
# the game's own server when the build has one (its menu, rank and race requests answered there).
set(_chapters_script ${CMAKE_CURRENT_LIST_DIR}/scripts/chapters0to3.kvs)
set(_chapters_work ${CMAKE_CURRENT_BINARY_DIR}/chapters-run)
set(_chapters_game_args --lang en --seed 7 --package ${KELVANE_PACKAGE_DIR} --script ${_chapters_script})
if(TARGET kelvane-server)
  add_test(NAME ProgressionScript.ChaptersZeroToThreeThenASecondSlot
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/menu/run-over-server.sh $<TARGET_FILE:kelvane-server>
                   ${KELVANE_SERVER_DIR} ${_chapters_work} $<TARGET_FILE:kelvane> ${_chapters_game_args})
else()
  add_test(NAME ProgressionScript.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_chapters_work})
  set_tests_properties(ProgressionScript.clean PROPERTIES FIXTURES_SETUP chapters_data)
  add_test(NAME ProgressionScript.ChaptersZeroToThreeThenASecondSlot
           COMMAND $<TARGET_FILE:kelvane> --headless --data-dir ${_chapters_work} ${_chapters_game_args})
  set_tests_properties(ProgressionScript.ChaptersZeroToThreeThenASecondSlot PROPERTIES
    FIXTURES_REQUIRED chapters_data)
endif()
set_tests_properties(ProgressionScript.ChaptersZeroToThreeThenASecondSlot PROPERTIES
  TIMEOUT 120
  FAIL_REGULAR_EXPRESSION "chapters0to3.kvs:[0-9]+:"
  PASS_REGULAR_EXPRESSION "iStart_1=4\ncurrentlevle_1=0\nscore_1=30000\ntool_num_0_1=5\ntool_num_1_1=5\ntool_num_2_1=4\ntool_num_3_1=1\n[^#]*currentlevle_2=3\nscore_2=3000\n")

# The crash test starts the real program (killed at each settings commit in turn, then restarted).
target_compile_definitions(test_progression PRIVATE KELVANE_PROGRAM="$<TARGET_FILE:kelvane>")
add_dependencies(test_progression kelvane)
