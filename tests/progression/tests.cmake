# Chapter 0 played in the real program, headless, from a fresh data folder (starting in the play scene
# of level 1; between rounds the result screen leads on through level select): five rounds solved
# through the touch path, each scored by the result screen, then the slot's progress read back.
set(_chapter0_data ${CMAKE_CURRENT_BINARY_DIR}/chapter0-data)
add_test(NAME ProgressionScript.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_chapter0_data})
set_tests_properties(ProgressionScript.clean PROPERTIES FIXTURES_SETUP chapter0_data)
add_test(NAME ProgressionScript.ChapterZeroEndsInChapterOneWithItsScoreBanked
         COMMAND $<TARGET_FILE:kelvane> --headless --lang en --seed 7 --level 1 --data-dir ${_chapter0_data}
                 --package ${KELVANE_PACKAGE_DIR} --script ${CMAKE_CURRENT_LIST_DIR}/scripts/chapter0.kvs)
set_tests_properties(ProgressionScript.ChapterZeroEndsInChapterOneWithItsScoreBanked PROPERTIES
  TIMEOUT 120
  FIXTURES_REQUIRED chapter0_data
  FAIL_REGULAR_EXPRESSION "chapter0.kvs:[0-9]+:"
  PASS_REGULAR_EXPRESSION "iStart_1=1\ncurrentlevle_1=0\nhighest_level_1=0\nscore_1=5000\nold_score_1=5000\n")

# The crash test starts the real program (killed at each settings commit in turn, then restarted).
target_compile_definitions(test_progression PRIVATE KELVANE_PROGRAM="$<TARGET_FILE:kelvane>")
add_dependencies(test_progression kelvane)
