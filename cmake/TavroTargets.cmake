# Helpers that give every library the same shape: lib/<name>/ builds tavro_<name> from its sources,
# tavro_<name>_tests from the *_test.cpp files beside them, and tavro_<name>_testing from its testing/ folder.

# Sources are listed, never globbed: a listed file that is missing fails the configure, and a source that no
# CMakeLists.txt lists is named by `ctest -L tree` (tools/tree-check sources), so that a moved or a new file can
# be neither dropped nor left out unseen.

# tavro_sources_present(<caller> <file>...): fails the configure on a listed file that is missing.
function(tavro_sources_present caller)
  foreach(file IN LISTS ARGN)
    if(NOT IS_ABSOLUTE "${file}")
      set(file "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    endif()
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${caller}: the source ${file} is missing")
    endif()
  endforeach()
endfunction()

# tavro_library(<name> SOURCES <file>... [DEPS <target>...] [PRIVATE_DEPS <target>...])
#   tavro_<name> from the listed sources (paths from the current folder); none: an empty library still being
#   written.
function(tavro_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  tavro_sources_present("tavro_library(${name})" ${ARG_SOURCES})
  set(sources ${ARG_SOURCES})
  if(NOT sources)
    set(sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(tavro_${name} STATIC ${sources})
  target_link_libraries(tavro_${name} PUBLIC tavro_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  tavro_library_precompiled_headers(tavro_${name} ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  if(ARG_SOURCES)
    # Deferred to the end of the folder's list file, so that it sees the source properties set after this call.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tavro_library_batches [[tavro_${name}]])")
  endif()
endfunction()

# tavro_testing(<name> [SOURCES <file>...] [DEPS <target>...])
#   The library's shared test support, tavro_<name>_testing: the fakes, fixtures and helpers of its testing/
#   folder, for its own tests and for those of the libraries built on it. STATIC over SOURCES, INTERFACE when
#   the folder holds only headers. Every test program that includes one of its headers links it, and so gets
#   what they need: DEPS, and the definitions and helper programs the library adds to the target.
function(tavro_testing name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(target tavro_${name}_testing)
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_link_libraries(${target} PUBLIC tavro_options tavro_test_paths ${ARG_DEPS} PRIVATE tavro_test_options)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE tavro_options tavro_test_paths ${ARG_DEPS})
  endif()
endfunction()

# The C++ library's most used headers and nlohmann/json, precompiled once per build tree: parsing them is about a
# sixth of a test file's compile, and the program's libraries compile in a fifth less time over them (app/core's
# cold: 633 s to 513 s). One header for all the libraries and one for all
# the test programs (REUSE_FROM) rather than one per target: each copy is about a hundred megabytes, and the targets
# of each kind compile with the same flags. Each owner is a target of its kind, so that its header is made with the
# flags its users have (position-independent code for a library, as an executable for a test program, the tests'
# optimisation). Only headers from outside the clone: a header of the project in it would put the clone's paths in
# the precompiled header, and a second clone would miss the compiler cache for every file.
set(TAVRO_PRECOMPILED_STD
  <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <expected> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <set> <span> <string> <string_view> <thread> <unordered_map> <variant> <vector>)
set(TAVRO_PRECOMPILED ${TAVRO_PRECOMPILED_STD} <nlohmann/json.hpp>)
# The test programs' header adds GoogleTest and GoogleMock (before nlohmann/json, as it always was).
set(TAVRO_TEST_PRECOMPILED ${TAVRO_PRECOMPILED_STD} <gmock/gmock.h> <gtest/gtest.h> <nlohmann/json.hpp>)

# The libraries whose files include little of it: loading the header cost them more than it saved (measured on a cold
# build, 4 to 28 per cent more), so they compile without.
set(TAVRO_LIBRARIES_UNPRECOMPILED tavro_context tavro_numguard tavro_runtime tavro_speakers tavro_speech tavro_translate
  tavro_vad)

# tavro_library_precompiled_headers(<target> <dependency>...) and tavro_test_precompiled_headers(<target>): the
# target's files compile over the precompiled header of its kind. A library whose dependencies add compile options
# (pkg-config's -pthread or -D_REENTRANT, which the C library's headers read) compiles without: GCC refuses a
# precompiled header made without them.
function(tavro_library_precompiled_headers target)
  if(target IN_LIST TAVRO_LIBRARIES_UNPRECOMPILED)
    return()
  endif()
  foreach(dependency IN LISTS ARGN)
    if(TARGET ${dependency})
      get_target_property(options ${dependency} INTERFACE_COMPILE_OPTIONS)
      if(options)
        return()
      endif()
    endif()
  endforeach()
  if(NOT TARGET tavro_library_precompiled)
    set(source "${CMAKE_BINARY_DIR}/tavro_library_precompiled.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Only the owner of the libraries' precompiled header.\n")
    add_library(tavro_library_precompiled STATIC EXCLUDE_FROM_ALL "${source}")
    target_link_libraries(tavro_library_precompiled PRIVATE tavro_options Threads::Threads nlohmann_json::nlohmann_json)
    target_precompile_headers(tavro_library_precompiled PRIVATE ${TAVRO_PRECOMPILED})
  endif()
  target_precompile_headers(${target} REUSE_FROM tavro_library_precompiled)
endfunction()

function(tavro_test_precompiled_headers target)
  if(NOT TARGET tavro_test_precompiled)
    set(source "${CMAKE_BINARY_DIR}/tavro_test_precompiled.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Only the owner of the tests' precompiled header.\n")
    add_executable(tavro_test_precompiled EXCLUDE_FROM_ALL "${source}")
    target_link_libraries(tavro_test_precompiled PRIVATE tavro_options tavro_test_options GTest::gmock
      GTest::gtest_main)
    target_precompile_headers(tavro_test_precompiled PRIVATE ${TAVRO_TEST_PRECOMPILED})
  endif()
  target_precompile_headers(${target} REUSE_FROM tavro_test_precompiled)
endfunction()

# The test programs of TAVRO_BATCHED_TESTS compile their files in batches of TAVRO_TEST_BATCH, one translation unit
# each that includes them: the files of a program share most of their headers and of their templates' instances
# (GoogleTest's, the fixtures', the library's), which a batch parses and generates once instead of once a file
# (measured: a batch of six takes about half the processor time of its files alone, one of twelve 7 per cent
# less again). A failing case still names its own file and line; a changed file recompiles its batch. A batch puts
# its files' anonymous namespaces together, so a program joins the list only when all of its test files compile as
# one (two helpers or constants of one name in two files, or `testing::` meaning the library's own testing
# namespace, fail there; rename them). 1 compiles every file alone.
set(TAVRO_TEST_BATCH 12 CACHE STRING "How many test files compile as one translation unit (1: each alone)")
set(TAVRO_BATCHED_TESTS account app app_assets app_program asr assist audio base camera cloud connected context duck
  engine engine_host llama meeting models numguard os phones platform privacy runtime screen separate settings setup
  sharing speakers speech translate vad viewing)

# The libraries compile their files in batches of TAVRO_LIBRARY_BATCH too, for the same reason: the files of a
# folder include much the same headers. Their anonymous namespaces and file-local names meet in a batch as the test
# files' do. The libraries of TAVRO_LIBRARIES_UNBATCHED compile each file alone: numguard's language files share
# their tables' names on purpose, and camera's painter keeps file-local types in its class, which GCC warns of in
# any file that a batch includes. A library's batch compiles without -Wmaybe-uninitialized: at -O2 GCC 12 inlines
# across a batch's files more than within one, and then finds values of std::expected and std::variant "maybe
# uninitialized" as they are moved (channel.h's send of an expected, the other side's check outcomes), which GCC's
# manual says it may do for code that is correct. The asan tree compiles without it for the same reason.
set(TAVRO_LIBRARY_BATCH 6 CACHE STRING "How many library files compile as one translation unit (1: each alone)")
set(TAVRO_LIBRARIES_UNBATCHED tavro_camera tavro_numguard)

# tavro_batches(<target> <size> <regex> [<option>...]): replaces the target's sources that match the regex by
# batches of <size> of them, each compiled with the options given. A file with options of its own
# (COMPILE_DEFINITIONS and the like) compiles alone, as those would reach the whole batch, and so does one that
# depends on a file it does not include (OBJECT_DEPENDS: an embedded page, which a batch would not follow); so does one marked
# SKIP_UNITY_BUILD_INCLUSION, which a file whose options only some builds set carries in all of them, so that every
# build makes the same batches and the compiler cache serves one build's to the next. Each batch names its files relative to itself, so that no clone's absolute path reaches the compiled
# text or the compiler cache's key.
function(tavro_batches target size regex)
  set(options ${ARGN})
  if(size LESS_EQUAL 1)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(batched "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "${regex}")
      continue()
    endif()
    set(own "")
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_PRECOMPILE_HEADERS
        SKIP_UNITY_BUILD_INCLUSION GENERATED OBJECT_DEPENDS)
      get_source_file_property(value "${source}" ${property})
      if(value)
        set(own "${value}")
      endif()
    endforeach()
    if(own STREQUAL "")
      list(APPEND batched "${source}")
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(folder "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches")
  set(index 0)
  set(batch_sources "")
  math(EXPR last "${count} - 1")
  foreach(first RANGE 0 ${last} ${size})
    list(SUBLIST batched ${first} ${size} members)
    set(content "// The files of one batch of ${target}.\n")
    foreach(member IN LISTS members)
      cmake_path(ABSOLUTE_PATH member BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" OUTPUT_VARIABLE path)
      file(RELATIVE_PATH relative "${folder}" "${path}")
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    set(batch "${folder}/batch_${index}.cpp")
    file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}")
    list(APPEND batch_sources "${batch}")
    set_source_files_properties(${members} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR index "${index} + 1")
  endforeach()
  target_sources(${target} PRIVATE ${batch_sources})
  if(options)
    set_source_files_properties(${batch_sources} PROPERTIES COMPILE_OPTIONS "${options}")
  endif()
endfunction()

# tavro_seam_sources(<target> [READERS <file>...] [ADDED <file>...]): a library's test seams. READERS, the files
# that read a seam, compile with TAVRO_TEST_SEAMS=1 where the seams are built, so that every other file compiles as
# in the release build; ADDED, the files only the seams' builds have, join the target there. Both compile alone in
# every build: the other files then make the same batches with the seams and without, and the compiler cache serves
# the release build the dev build's.
function(tavro_seam_sources target)
  cmake_parse_arguments(ARG "" "" "READERS;ADDED" ${ARGN})
  set_source_files_properties(${ARG_READERS} ${ARG_ADDED} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  if(TAVRO_TEST_SEAMS)
    set_source_files_properties(${ARG_READERS} PROPERTIES COMPILE_DEFINITIONS TAVRO_TEST_SEAMS=1)
    if(ARG_ADDED)
      target_sources(${target} PRIVATE ${ARG_ADDED})
    endif()
  endif()
endfunction()

# tavro_test_batches(<target>) and tavro_library_batches(<target>): the batches of a test program's test files
# and of a library's files.
function(tavro_test_batches target)
  tavro_batches(${target} ${TAVRO_TEST_BATCH} "_test\\.cpp$")
endfunction()

function(tavro_library_batches target)
  if(target IN_LIST TAVRO_LIBRARIES_UNBATCHED)
    return()
  endif()
  tavro_batches(${target} ${TAVRO_LIBRARY_BATCH} "\\.cpp$" -Wno-maybe-uninitialized)
endfunction()

# tavro_tests(<label> SOURCES <file>... [DEPS <target>...])
#   One test program, tavro_<label>_tests, from the listed *_test.cpp files (paths from the current folder); its
#   cases carry the label <label>, so `ctest -L <label>` runs them alone.
function(tavro_tests label)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT TAVRO_BUILD_TESTS)
    return()
  endif()
  tavro_sources_present("tavro_tests(${label})" ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    return()
  endif()
  set(target tavro_${label}_tests)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE tavro_options tavro_test_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  tavro_test_precompiled_headers(${target})
  if(label IN_LIST TAVRO_BATCHED_TESTS)
    # Deferred to the end of the folder's list file, so that it sees the source properties set after this call.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tavro_test_batches [[${target}]])")
  endif()
  # Parameterised cases are named by their own name generators; without NO_PRETTY_VALUES ctest would add
  # each parameter's bytes to the name.
  gtest_discover_tests(${target}
    NO_PRETTY_VALUES
    PROPERTIES LABELS ${label}
    DISCOVERY_TIMEOUT 60)
endfunction()
