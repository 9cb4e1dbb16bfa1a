# Links run in a pool of their own. Linking one of the big test programs takes 2–3 GB, and ninja starts as many
# links as it has jobs: eight jobs linking at once can take more memory than an eight-core machine has, and a
# machine that runs out of memory is far slower than one that links fewer at a time. By default one link runs per
# 3 GB of memory; the variable TAVRO_LINK_JOBS, read at each configure, sets the number (for builds that share a
# machine, for instance).
cmake_host_system_information(RESULT tavro_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR tavro_default_link_jobs "${tavro_memory_mib} / 3072")
if(tavro_default_link_jobs LESS 1)
  set(tavro_default_link_jobs 1)
endif()
set(tavro_link_jobs "${tavro_default_link_jobs}")
if(DEFINED ENV{TAVRO_LINK_JOBS} AND NOT "$ENV{TAVRO_LINK_JOBS}" STREQUAL "")
  set(tavro_link_jobs "$ENV{TAVRO_LINK_JOBS}")
endif()
if(NOT tavro_link_jobs MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "TAVRO_LINK_JOBS must be a whole number above 0, not \"${tavro_link_jobs}\"")
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS tavro_link=${tavro_link_jobs})
set(CMAKE_JOB_POOL_LINK tavro_link)
