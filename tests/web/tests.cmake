# The browser tests (tests/web): Debian's Chromium driven by Playwright over the real kelvane-server,
# on the site folder of a web build (scripts/web.sh; KELVANE_WEB_SITE names another). Without a
# site, Node.js or Chromium the entry reports itself skipped.
set(KELVANE_WEB_SITE "${PROJECT_SOURCE_DIR}/build-web/game/site" CACHE PATH "Site folder of the web build the browser tests load")
add_test(NAME WebBrowserTests
         COMMAND ${CMAKE_COMMAND} -E env
                 KELVANE_SITE_DIR=${KELVANE_WEB_SITE}
                 KELVANE_SERVER_BIN=$<TARGET_FILE:kelvane-server>
                 KELVANE_SERVER_CONTENT=${KELVANE_SERVER_DIR}
                 KELVANE_GAME_BIN=$<TARGET_FILE:kelvane>
                 KELVANE_PACKAGE_DIR=${KELVANE_PACKAGE_DIR}
                 bash ${CMAKE_CURRENT_LIST_DIR}/run.sh)
set_tests_properties(WebBrowserTests PROPERTIES TIMEOUT 1500 SKIP_RETURN_CODE 77 RUN_SERIAL ON)
