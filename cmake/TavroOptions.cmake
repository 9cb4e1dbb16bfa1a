# Compile options shared by every target of the project.
add_library(tavro_options INTERFACE)
# Designated initialisers that leave fields at their defaults are how option structs are filled in.
target_compile_options(tavro_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(TAVRO_WERROR)
  target_compile_options(tavro_options INTERFACE -Werror)
endif()
target_include_directories(tavro_options INTERFACE "${CMAKE_SOURCE_DIR}/lib")
# Every program and shared library links with mold (Debian's, installed by tools/setup) where it is found: the test
# programs with their debug information link about ten times faster than with GNU ld, and a change to a library
# relinks every test program built on it. mold returns before a child it forks has let go of the output's writable
# mapping; until then the new program cannot be run ("Text file busy"), and the build runs some programs (the asset
# packer) the moment they are linked, so it links without forking.
find_program(TAVRO_MOLD mold)
option(TAVRO_LINK_WITH_MOLD "Link with mold" ON)
if(TAVRO_LINK_WITH_MOLD AND TAVRO_MOLD)
  add_link_options(-fuse-ld=mold -Wl,--no-fork)
endif()

# What the tests' own code compiles with besides: every test program, test-support library and fake service links
# it, privately, so that nothing built on a test-support library (a benchmark) inherits it (tavro_tests() and
# tavro_testing() do). In the optimised build with debug information it compiles the tests at -Og, GCC's level for
# debugging: the libraries under test stay at -O2, while the test bodies, fixtures and matchers, which make most of
# the build's code and none of its speed, compile in about two thirds of the time. It also carries the folder of
# "test_paths.h" (cmake/TavroTestPaths.cmake).
add_library(tavro_test_options INTERFACE)
target_compile_options(tavro_test_options INTERFACE $<$<CONFIG:RelWithDebInfo>:-Og>)
