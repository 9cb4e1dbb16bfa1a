# Finds MeCab, the Japanese morphological analyser (Debian libmecab-dev), and exposes Mecab::mecab.
# Its IPADIC dictionary compiled for MeCab (Debian mecab-ipadic-utf8) is data of the voices, not of the
# program: the tests find it as TAVRO_IPADIC_DIR.
find_path(Mecab_INCLUDE_DIR mecab.h)
find_library(Mecab_LIBRARY mecab)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Mecab REQUIRED_VARS Mecab_LIBRARY Mecab_INCLUDE_DIR)

if(Mecab_FOUND AND NOT TARGET Mecab::mecab)
  add_library(Mecab::mecab UNKNOWN IMPORTED)
  set_target_properties(Mecab::mecab PROPERTIES
    IMPORTED_LOCATION "${Mecab_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Mecab_INCLUDE_DIR}")
endif()
mark_as_advanced(Mecab_INCLUDE_DIR Mecab_LIBRARY)
