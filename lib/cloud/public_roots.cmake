# Joins the certificates of one folder (Debian's ca-certificates keeps the public web roots one file each) into
# one PEM file, in the order of their names, and refuses a folder that yields too few.
#   cmake -DROOTS_DIR=<folder> -DOUTPUT=<file> -P public_roots.cmake
file(GLOB certificates "${ROOTS_DIR}/*.crt")
list(SORT certificates)
list(LENGTH certificates count)
if(count LESS 100)
  message(FATAL_ERROR "only ${count} root certificates in ${ROOTS_DIR}: is ca-certificates installed?")
endif()
set(bundle "")
foreach(certificate IN LISTS certificates)
  file(READ "${certificate}" text)
  string(APPEND bundle "${text}")
  if(NOT text MATCHES "\n$")
    string(APPEND bundle "\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}.tmp" "${bundle}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
