# The real program, headless, on the generated package: level 1 won with `solve`, and a chapter-4
# level (opened with --level) lost by time. Each run starts on a fresh data folder.
foreach(_run win-level-1 lose-by-time)
  set(_data ${CMAKE_CURRENT_BINARY_DIR}/${_run}-data)
  add_test(NAME GameScript.${_run}.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_data})
  set_tests_properties(GameScript.${_run}.clean PROPERTIES FIXTURES_SETUP game_${_run})
  set(_args --headless --lang en --seed 5 --data-dir ${_data} --package ${KELVANE_PACKAGE_DIR}
            --script ${CMAKE_CURRENT_LIST_DIR}/scripts/${_run}.kvs)
  # Each run starts in the play scene of its level.
  if(_run STREQUAL "lose-by-time")
    list(APPEND _args --level 31)
  else()
    list(APPEND _args --level 1)
  endif()
  add_test(NAME GameScript.${_run} COMMAND $<TARGET_FILE:kelvane> ${_args})
  set_tests_properties(GameScript.${_run} PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED game_${_run})
endforeach()
set_tests_properties(GameScript.win-level-1 PROPERTIES PASS_REGULAR_EXPRESSION
  "round level=0 variant=[0-2] state=1 found=0 [^\n]* left=23 right=417 top=388 sx=1 sy=1\nround level=0 variant=[0-2] state=1 found=2 [^\n]*\nround level=0 variant=[0-2] state=5 found=5 ")
set_tests_properties(GameScript.lose-by-time PROPERTIES PASS_REGULAR_EXPRESSION
  "round level=30 variant=[0-2] state=1 found=0 ")
# A failed command prints "FILE:LINE: command: reason"; the output test alone would miss it.
set_tests_properties(GameScript.win-level-1 GameScript.lose-by-time PROPERTIES FAIL_REGULAR_EXPRESSION "\\.kvs:[0-9]+: ")
