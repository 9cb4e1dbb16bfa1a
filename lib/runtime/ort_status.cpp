/*
 * Turns ONNX Runtime's status objects into the library's errors and keeps its function table and
 * CPU memory description in statics made on first use. ort_check hands a non-null status to
 * ort_error, which frees it, so the caller must not touch the pointer afterwards.
 */
#include "runtime/ort_status.h"

#include <string>

#include "base/text.h"

namespace tavro::runtime {
namespace {

ErrorKind kind_of(OrtErrorCode code) {
  switch (code) {
    case ORT_NO_SUCHFILE: return ErrorKind::NotFound;
    case ORT_INVALID_ARGUMENT:
    case ORT_NO_MODEL:
    case ORT_INVALID_PROTOBUF:
    case ORT_INVALID_GRAPH: return ErrorKind::InvalidInput;
    case ORT_NOT_IMPLEMENTED: return ErrorKind::Unsupported;
    case ORT_EP_FAIL: return ErrorKind::Unavailable;
    default: return ErrorKind::Internal;
  }
}

}  // namespace

const OrtApi& ort_api() {
  static const OrtApi* api = OrtGetApiBase()->GetApi(ORT_API_VERSION);
  return *api;
}

Error ort_error(OrtStatus* status) {
  const OrtApi& api = ort_api();
  // The text belongs to the status, so it is copied into `message`, and the code read, before
  // ReleaseStatus.
  const char* text = api.GetErrorMessage(status);
  std::string message(base::trim(text ? text : ""));
  // ONNX Runtime's messages are outside text: keep them valid UTF-8 for logs and pages.
  message = base::utf8_lossy(message);
  if (message.empty()) message = "the inference runtime failed";
  Error error{kind_of(api.GetErrorCode(status)), std::move(message)};
  api.ReleaseStatus(status);
  return error;
}

Result<void> ort_check(OrtStatus* status) {
  if (status == nullptr) return {};
  return std::unexpected(ort_error(status));
}

const OrtMemoryInfo* ort_cpu_memory() {
  // A refusal is cached too: later calls return the same null without trying again.
  static OrtMemoryInfo* info = [] {
    OrtMemoryInfo* made = nullptr;
    OrtStatus* status = ort_api().CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &made);
    if (status != nullptr) {
      ort_api().ReleaseStatus(status);
      return static_cast<OrtMemoryInfo*>(nullptr);
    }
    return made;
  }();
  return info;
}

}  // namespace tavro::runtime
