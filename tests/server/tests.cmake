# The server tests start the real kelvane-server binary on free loopback ports; the store tests also
# open the stores directly, and the load tests use the load drivers of server/load.
target_link_libraries(test_server PRIVATE kelvane_server_load)
target_compile_definitions(test_server PRIVATE KELVANE_SERVER_BIN="$<TARGET_FILE:kelvane-server>"
  KELVANE_GAME_BIN="$<TARGET_FILE:kelvane>")
add_dependencies(test_server kelvane-server kelvane)
