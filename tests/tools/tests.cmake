# The content tool tests link the tools' libraries; the content check runs the validator over
# everything the build generated (or the reused content of KELVANE_CONTENT_DIR).
target_link_libraries(test_tools PRIVATE levelcheck_core levelgen_core)
target_compile_definitions(test_tools PRIVATE KELVANE_LEVEL_FACTS="${KELVANE_CONTENT_ROOT}/level-facts.txt")
if(KELVANE_CONTENT_DIR OR KELVANE_BUILD_CONTENT)
  add_test(NAME levelcheck_all_content
           COMMAND levelcheck --package ${KELVANE_PACKAGE_DIR} --server ${KELVANE_SERVER_DIR}
                   --facts ${KELVANE_CONTENT_ROOT}/level-facts.txt --jobs 2)
  set_tests_properties(levelcheck_all_content PROPERTIES TIMEOUT 900 LABELS content)
endif()
# The generator's own drawing code, for the tests of its bitmap fonts.
if(TARGET uigen_core)
  target_link_libraries(test_tools PRIVATE uigen_core)
  target_compile_definitions(test_tools PRIVATE KELVANE_HAVE_UIGEN=1)
endif()
# kelvane-pack's judgement and output.
if(TARGET pack_core)
  target_link_libraries(test_tools PRIVATE pack_core)
endif()
# A pack written by kelvane-pack from edited photographs, played by the real program: level 2 of
# the pack (the second pair by name) opened with --custom-pack, solved on its own records.
if(TARGET pack_core AND TARGET kelvane)
  set(_custom ${CMAKE_CURRENT_BINARY_DIR}/custom-pack)
  add_test(NAME PackTool.custom-pack.make COMMAND test_tools --gtest_filter=PackToolGame.*)
  set_tests_properties(PackTool.custom-pack.make PROPERTIES FIXTURES_SETUP custom_pack
    ENVIRONMENT "KELVANE_CUSTOM_PACK_OUT=${_custom}")
  add_test(NAME GameScript.custom-pack
           COMMAND $<TARGET_FILE:kelvane> --headless --classic --lang en --seed 5 --data-dir ${_custom}/data
                   --package ${KELVANE_PACKAGE_DIR} --custom-pack ${_custom}/out/studio --level 2
                   --script ${PROJECT_SOURCE_DIR}/tests/gameplay/scripts/custom-pack.kvs)
  set_tests_properties(GameScript.custom-pack PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED custom_pack
    PASS_REGULAR_EXPRESSION "round level=1 variant=[0-2] state=1 found=0 [^\n]*\n(difference [0-4] rect=[0-9,]+ [^\n]*\n)+round level=1 variant=[0-2] state=5 found=5 "
    FAIL_REGULAR_EXPRESSION "\\.kvs:[0-9]+: |difference 5 ")
endif()
