# The normal game played in the real program, headless, from a fresh data folder: chapters 0 to 3
# (levels 1 to 30) through level select, each round solved through the touch path and scored by
# the result screen, the slot's progress checked at every chapter end.
set(_chapters_data ${CMAKE_CURRENT_BINARY_DIR}/chapters-data)
add_test(NAME ProgressionScript.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_chapters_data})
set_tests_properties(ProgressionScript.clean PROPERTIES FIXTURES_SETUP chapters_data)
add_test(NAME ProgressionScript.ChaptersZeroToThreeInOrderThroughLevelSelect
         COMMAND $<TARGET_FILE:kelvane> --headless --lang en --seed 7 --data-dir ${_chapters_data}
                 --package ${KELVANE_PACKAGE_DIR} --script ${CMAKE_CURRENT_LIST_DIR}/scripts/chapters0to3.kvs)
set_tests_properties(ProgressionScript.ChaptersZeroToThreeInOrderThroughLevelSelect PROPERTIES
  TIMEOUT 120
  FIXTURES_REQUIRED chapters_data
  FAIL_REGULAR_EXPRESSION "chapters0to3.kvs:[0-9]+:"
  PASS_REGULAR_EXPRESSION "iStart_1=4\ncurrentlevle_1=0\nscore_1=30000\ntool_num_0_1=5\ntool_num_1_1=5\ntool_num_2_1=4\ntool_num_3_1=1\n")

# The crash test starts the real program (killed at each settings commit in turn, then restarted).
target_compile_definitions(test_progression PRIVATE KELVANE_PROGRAM="$<TARGET_FILE:kelvane>")
add_dependencies(test_progression kelvane)
