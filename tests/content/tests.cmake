# The content tests read property lists, decode the generated MP3 and Ogg files, and exercise the
# generator's own pieces (packer, synthesizer, text tables) on small inputs.
find_library(KELVANE_VORBISFILE_LIBRARY vorbisfile)
pkg_check_modules(KELVANE_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(test_content PRIVATE pugixml::pugixml ${KELVANE_VORBISFILE_LIBRARY} PkgConfig::KELVANE_MPG123)
target_sources(test_content PRIVATE
  ${PROJECT_SOURCE_DIR}/tools/uigen/AtlasPacker.cpp
  ${PROJECT_SOURCE_DIR}/tools/uigen/PlistText.cpp
  ${PROJECT_SOURCE_DIR}/tools/uigen/ResPackWriter.cpp
  ${PROJECT_SOURCE_DIR}/tools/uigen/SoundSynth.cpp
  ${PROJECT_SOURCE_DIR}/tools/uigen/TextTables.cpp)
target_include_directories(test_content PRIVATE ${PROJECT_SOURCE_DIR}/tools/uigen)
# The package must be generated before these tests can look at it.
if(TARGET ui_resources)
  add_dependencies(test_content ui_resources)
endif()
# The showcase draws every frame, loose picture and font through the engine: it fails on any that
# does not load.
if(TARGET uishowcase)
  add_test(NAME UiShowcaseDrawsEveryResource
           COMMAND uishowcase --package ${KELVANE_PACKAGE_DIR} --out ${CMAKE_BINARY_DIR}/ui-showcase.png)
endif()
if(TARGET uishowcase)
  add_test(NAME UiShowcaseComposesThePlayScreen
           COMMAND uishowcase --package ${KELVANE_PACKAGE_DIR} --out ${CMAKE_BINARY_DIR}/ui-play-mock.png
                   --size 800x480 --scene play)
endif()
if(TARGET uishowcase)
  add_test(NAME UiShowcaseComposesTheLuckyDraw
           COMMAND uishowcase --package ${KELVANE_PACKAGE_DIR} --out ${CMAKE_BINARY_DIR}/ui-bless-mock.png
                   --size 800x480 --scene bless)
endif()
