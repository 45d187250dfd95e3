# The real program, headless, on the generated package: level 1 won with `solve`, and a chapter-4
# level (opened with --level) lost by time. Each run starts on a fresh data folder.
foreach(_run win-level-1 lose-by-time)
  set(_data ${CMAKE_CURRENT_BINARY_DIR}/${_run}-data)
  add_test(NAME GameScript.${_run}.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_data})
  set_tests_properties(GameScript.${_run}.clean PROPERTIES FIXTURES_SETUP game_${_run})
  set(_args --headless --classic --lang en --seed 5 --data-dir ${_data} --package ${KELVANE_PACKAGE_DIR}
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
# The special modes' rounds unpack their race packs from the generated server tree with the
# level content kit's archive reader.
target_link_libraries(test_gameplay PRIVATE levelkit)

# --mode M --race-package P --level N in the real program: fruit (package 1, level 3) and butterfly
# (package 0, level 1), each from a fresh data folder holding its pack unpacked from the server tree.
foreach(_run "5;1;3;qsg;png_qsg_10_20" "8;0;1;mhd;png_mhd_1_10")
  list(GET _run 0 _mode)
  list(GET _run 1 _package)
  list(GET _run 2 _level)
  list(GET _run 3 _code)
  list(GET _run 4 _pack)
  set(_name mode-${_mode}-${_package}-${_level})
  set(_data ${CMAKE_CURRENT_BINARY_DIR}/${_name}-data)
  add_test(NAME GameScript.${_name}.unpack
           COMMAND ${CMAKE_COMMAND} -DDATA=${_data} -DZIP=${KELVANE_SERVER_DIR}/quillbrook/${_pack}.zip
                   -DLIST=${KELVANE_SERVER_DIR}/quillbrook/game_${_code}.plist
                   -P ${CMAKE_CURRENT_LIST_DIR}/scripts/UnpackRacePack.cmake)
  set_tests_properties(GameScript.${_name}.unpack PROPERTIES FIXTURES_SETUP game_${_name})
  add_test(NAME GameScript.${_name}
           COMMAND $<TARGET_FILE:kelvane> --headless --classic --lang en --seed 5 --data-dir ${_data}
                   --package ${KELVANE_PACKAGE_DIR} --mode ${_mode} --race-package ${_package} --level ${_level}
                   --script ${CMAKE_CURRENT_LIST_DIR}/scripts/mode-round.kvs)
  math(EXPR _index "${_level} - 1")
  set_tests_properties(GameScript.${_name} PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED game_${_name}
    PASS_REGULAR_EXPRESSION "round level=${_index} variant=[0-2] state=1 found=0 [^\n]*\n(.*\n)*scene ResultScene\n"
    FAIL_REGULAR_EXPRESSION "\\.kvs:[0-9]+: ")
endforeach()

# Head-to-head from the main menu over the game's own server: a whole match to its screen and back,
# then a match left half-way and a new one that starts at 0-0 (one round dot after its first round).
if(TARGET kelvane-server)
  add_test(NAME GameScript.h2h-match
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/menu/run-over-server.sh $<TARGET_FILE:kelvane-server>
                   ${KELVANE_SERVER_DIR} ${CMAKE_CURRENT_BINARY_DIR}/h2h-match $<TARGET_FILE:kelvane>
                   --lang en --seed 5 --package ${KELVANE_PACKAGE_DIR}
                   --script ${CMAKE_CURRENT_LIST_DIR}/scripts/h2h-match.kvs)
  set_tests_properties(GameScript.h2h-match PROPERTIES TIMEOUT 120 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PASS_REGULAR_EXPRESSION "node red_point.png tag=[0-9]+ x=30 "
    FAIL_REGULAR_EXPRESSION "\\.kvs:[0-9]+: |node red_point.png[^\n]*\nnode red_point.png")
endif()
