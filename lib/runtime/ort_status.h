// The edge to ONNX Runtime's C API: its function table, and its failures turned into tavro::Error.
//
// Everything in this library talks to ONNX Runtime through the C API, whose calls return a status instead of
// throwing. Model code that needs a call this library does not wrap converts the status here, once:
//
//   const OrtApi& api = tavro::runtime::ort_api();
//   TAVRO_TRY(tavro::runtime::ort_check(api.SessionGetOutputCount(session.handle(), &count)));
#pragma once

#include <onnxruntime_c_api.h>

#include "base/error.h"

namespace tavro::runtime {

// ort_api: the C API table of the ONNX Runtime library in use (headers' API version; the library is newer).
const OrtApi& ort_api();

// ort_error: the Error for a failed status, which it releases. The message is ONNX Runtime's own, without
// trailing white space ("the inference runtime failed" when it has none). Kinds: a missing file is NotFound; an
// invalid argument, model, graph or protobuf is InvalidInput; a missing implementation is Unsupported; an
// execution provider failure is Unavailable; the rest is Internal. `status` must not be null.
Error ort_error(OrtStatus* status);

// ort_check: success for a null status, otherwise ort_error(status).
[[nodiscard]] Result<void> ort_check(OrtStatus* status);

// ort_cpu_memory: the description of plain CPU memory that tensors and bound outputs live in, made once; null
// when ONNX Runtime refused to make it.
const OrtMemoryInfo* ort_cpu_memory();

}  // namespace tavro::runtime
