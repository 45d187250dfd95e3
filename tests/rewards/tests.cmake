# The reward screens share the result screen's headless stage (the game's package, a fresh store).
target_sources(test_rewards PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/progression/ProgressionStage.cpp)
target_include_directories(test_rewards PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/progression)
