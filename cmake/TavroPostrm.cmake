# cmake -D NAMES_PROGRAM=... -D TEMPLATE=... -D OUTPUT=... -P TavroPostrm.cmake: the package's removal step from its
# template, with the catalogue names the uninstaller removes from a models folder (one a line) and the settings
# file's size limit filled in, both printed by NAMES_PROGRAM; mode 0755.
execute_process(COMMAND "${NAMES_PROGRAM}" OUTPUT_VARIABLE TAVRO_UNINSTALL_NAMES RESULT_VARIABLE result
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAMES_PROGRAM} failed: ${result}")
endif()
execute_process(COMMAND "${NAMES_PROGRAM}" --settings-limit OUTPUT_VARIABLE TAVRO_SETTINGS_MAX_BYTES
  RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NAMES_PROGRAM} --settings-limit failed: ${result}")
endif()
get_filename_component(folder "${OUTPUT}" DIRECTORY)
configure_file("${TEMPLATE}" "${folder}/postrm.tmp" @ONLY)
file(COPY_FILE "${folder}/postrm.tmp" "${OUTPUT}")
file(REMOVE "${folder}/postrm.tmp")
file(CHMOD "${OUTPUT}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
