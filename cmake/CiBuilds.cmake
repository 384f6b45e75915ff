# The tree of continuous integration (the ci preset): it configures and builds the release
# and asan presets, each in its own folder, and tests each with its own test preset, so that
# `cmake --workflow --preset ci` runs both. A workflow's steps share one configuration: the two
# builds are therefore the steps of this one. The tests' parallelism is the caller's
# (CTEST_PARALLEL_LEVEL); the two suites never run at once.
enable_testing()
foreach(preset IN ITEMS release asan)
  add_custom_target(ci_${preset} ALL
    COMMAND ${CMAKE_COMMAND} --preset ${preset}
    COMMAND ${CMAKE_COMMAND} --build --preset ${preset}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    USES_TERMINAL VERBATIM)
  add_test(NAME ${preset} COMMAND ${CMAKE_CTEST_COMMAND} --preset ${preset}
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(${preset} PROPERTIES RUN_SERIAL ON)
endforeach()
add_dependencies(ci_asan ci_release)
