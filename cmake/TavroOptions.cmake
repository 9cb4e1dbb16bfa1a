# Compile options shared by every target of the project.
add_library(tavro_options INTERFACE)
target_compile_options(tavro_options INTERFACE -Wall -Wextra -Wpedantic)
if(TAVRO_WERROR)
  target_compile_options(tavro_options INTERFACE -Werror)
endif()
target_include_directories(tavro_options INTERFACE "${CMAKE_SOURCE_DIR}/lib")
