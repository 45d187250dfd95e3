# The demo program driven by a script, headless: taps a menu item, waits, takes a screenshot and
# checks a label's text.
add_test(NAME DemoScript.TapsMenuItemAndChecksLabel
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:kelvane-demo>
                 -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/engine/app/scripts/demo_menu.kvs
                 -DSHOT=${CMAKE_CURRENT_BINARY_DIR}/demo_menu_shot.png
                 -DDATA=${CMAKE_CURRENT_BINARY_DIR}/demo_menu_data
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/engine/app/RunScript.cmake)
set_tests_properties(DemoScript.TapsMenuItemAndChecksLabel PROPERTIES TIMEOUT 60)
