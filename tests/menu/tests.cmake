# The weekly race's tests against the game's own server start the real kelvane-server binary on a
# free loopback port (server/load's ServerFleet), with the generated content tree.
target_link_libraries(test_menu PRIVATE kelvane_server_load)
target_compile_definitions(test_menu PRIVATE KELVANE_SERVER_BIN="$<TARGET_FILE:kelvane-server>")
add_dependencies(test_menu kelvane-server)
