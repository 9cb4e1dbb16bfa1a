# Every compile goes through ccache. The cache lives outside the clone (tools/setup makes it and names it in
# build/deps.cmake as TAVRO_CCACHE_DIR, with its size cap and rules in its ccache.conf), so a fresh clone, another
# build tree or the next CI run compiles only what changed. The paths under the clone's root are made relative
# (CCACHE_BASEDIR) and the working folder is not hashed, so two clones of one commit share every object; the
# compiler and its flags, the sanitizers' among them, stay part of each key. The clone's absolute paths are kept
# out of the compile commands for the same reason (the tests' paths stand in one generated header, test_paths.h).
#
#   -DTAVRO_CCACHE=OFF      compile without the cache
include_guard(GLOBAL)

option(TAVRO_CCACHE "Compile through ccache, in the cache tools/setup made" ON)
if(TAVRO_CCACHE AND TAVRO_CCACHE_DIR)
  find_program(TAVRO_CCACHE_PROGRAM ccache REQUIRED)
  set(launcher env "CCACHE_DIR=${TAVRO_CCACHE_DIR}" "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" "${TAVRO_CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
