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
