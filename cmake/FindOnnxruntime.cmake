# Finds the ONNX Runtime that tools/setup cached (TAVRO_ONNXRUNTIME_DIR) and exposes Onnxruntime::onnxruntime.
find_path(Onnxruntime_INCLUDE_DIR onnxruntime_cxx_api.h
  HINTS "${TAVRO_ONNXRUNTIME_DIR}/include" NO_DEFAULT_PATH)
find_file(Onnxruntime_LIBRARY libonnxruntime.so.1
  HINTS "${TAVRO_ONNXRUNTIME_DIR}/lib" NO_DEFAULT_PATH)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Onnxruntime REQUIRED_VARS Onnxruntime_LIBRARY Onnxruntime_INCLUDE_DIR)

if(Onnxruntime_FOUND AND NOT TARGET Onnxruntime::onnxruntime)
  add_library(Onnxruntime::onnxruntime SHARED IMPORTED)
  set_target_properties(Onnxruntime::onnxruntime PROPERTIES
    IMPORTED_LOCATION "${Onnxruntime_LIBRARY}"
    IMPORTED_SONAME "libonnxruntime.so.1"
    INTERFACE_INCLUDE_DIRECTORIES "${Onnxruntime_INCLUDE_DIR}")
endif()
mark_as_advanced(Onnxruntime_INCLUDE_DIR Onnxruntime_LIBRARY)
