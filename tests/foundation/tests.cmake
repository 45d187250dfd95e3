# The game's start in the real program, headless, on a fresh data folder: the welcome screen, the
# game state set up, and the first-run settings read by the script's get/expect commands.
set(_startup_data ${CMAKE_CURRENT_BINARY_DIR}/startup-data)
add_test(NAME StartupScript.clean COMMAND ${CMAKE_COMMAND} -E rm -rf ${_startup_data})
set_tests_properties(StartupScript.clean PROPERTIES FIXTURES_SETUP startup_data)
add_test(NAME StartupScript.FreshInstallShowsWelcomeAndSeedsTheSettings
         COMMAND $<TARGET_FILE:kelvane> --headless --classic --lang en --data-dir ${_startup_data}
                 --package ${KELVANE_PACKAGE_DIR} --script ${CMAKE_CURRENT_LIST_DIR}/scripts/startup.kvs)
set(_tools "")
foreach(slot 1 2 3)
  string(APPEND _tools "tool_num_0_${slot}=3\ntool_num_1_${slot}=3\ntool_num_2_${slot}=3\ntool_num_3_${slot}=1\n")
endforeach()
set_tests_properties(StartupScript.FreshInstallShowsWelcomeAndSeedsTheSettings PROPERTIES
  TIMEOUT 60
  FIXTURES_REQUIRED startup_data
  FAIL_REGULAR_EXPRESSION "startup.kvs:[0-9]+:"
  PASS_REGULAR_EXPRESSION "first=1\nkey_ad_num=5\nkey_start_cundang_index=1\n${_tools}")

# The settings file tests start the real program (its progress written, the file damaged or the
# data folder locked, then read back by the next run).
target_compile_definitions(test_foundation PRIVATE KELVANE_PROGRAM="$<TARGET_FILE:kelvane>")
add_dependencies(test_foundation kelvane)
