# The tree of continuous integration (the ci preset): it configures and builds the release
# and asan presets, each in its own folder and both with warnings as errors, and holds every
# test case of both as a test of its own, so that `cmake --workflow --preset ci` builds both
# and reports each case: release.<Suite>.<Case>, asan.<Suite>.<Case>. A workflow's steps
# share one configuration: the two builds are therefore the steps of this one. The tests'
# parallelism is the caller's (CTEST_PARALLEL_LEVEL); the cases of the two builds run side by
# side. The release preset itself names warnings as errors OFF, so that the release folder,
# configured by its preset again, only warns.
include(GoogleTest)
enable_testing()
set(purgolix_ci_timeout_release 120)
set(purgolix_ci_timeout_asan 240)
foreach(preset IN ITEMS release asan)
  add_custom_target(ci_${preset} ALL
    COMMAND ${CMAKE_COMMAND} --preset ${preset}
            -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    COMMAND ${CMAKE_COMMAND} --build --preset ${preset}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    USES_TERMINAL VERBATIM)
  # The sub-build's test executables, whose cases are listed when the tests start (the
  # executables do not exist when this tree is configured).
  set(tests_dir ${PROJECT_SOURCE_DIR}/build/${preset}/tests)
  foreach(kind IN ITEMS unit e2e)
    set(executable ci_${preset}_${kind}_tests)
    add_executable(${executable} IMPORTED)
    set_target_properties(${executable} PROPERTIES
      IMPORTED_LOCATION ${tests_dir}/purgolix_${kind}_tests)
    gtest_discover_tests(${executable} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      TEST_PREFIX ${preset}. NO_PRETTY_VALUES WORKING_DIRECTORY ${tests_dir}
      PROPERTIES LABELS "${preset};${kind}" TIMEOUT ${purgolix_ci_timeout_${preset}})
  endforeach()
endforeach()
add_dependencies(ci_asan ci_release)
add_test(NAME layer_check COMMAND bash ${PROJECT_SOURCE_DIR}/tools/layer-check-test.sh)
set_tests_properties(layer_check PROPERTIES LABELS tools)
