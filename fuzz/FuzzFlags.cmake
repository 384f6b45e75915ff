# The fuzz build's flags, for every layer it links: coverage for libFuzzer and both
# sanitisers. Only clang has libFuzzer.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang (libFuzzer): the fuzz preset, or -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# clang 14 lacks std::source_location, which the failures are raised with.
add_compile_options(-include ${PROJECT_SOURCE_DIR}/fuzz/support/source_location_shim.hpp)
