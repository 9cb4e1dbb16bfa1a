# Compile options shared by every target of the project.
add_library(tavro_options INTERFACE)
# Designated initialisers that leave fields at their defaults are how option structs are filled in.
target_compile_options(tavro_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(TAVRO_WERROR)
  target_compile_options(tavro_options INTERFACE -Werror)
endif()
target_include_directories(tavro_options INTERFACE "${CMAKE_SOURCE_DIR}/lib")
