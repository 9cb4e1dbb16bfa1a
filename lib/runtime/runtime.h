// The inference runtime: every neural model of the program except the large language model runs through ONNX
// Runtime, and this library is the only place that talks to it.
//
// - "runtime/accelerator.h": where a model runs (Cpu, Cuda, DirectMl), display texts, the fallback order.
// - "runtime/environment.h": the one ONNX Runtime environment of the process (logging from ORT_LOG).
// - "runtime/session_builder.h": builders configured per accelerator, sessions from a file or from memory,
//   thread counts and the calling thread's CPU override, run options, building with fallbacks.
// - "runtime/session.h", "runtime/tensor.h": a session, its runs, and tensors in and out.
// - "runtime/binding.h": runs on inputs and outputs bound once, for models that run on buffers of their own.
// - "runtime/gpu_turns.h": the DirectML load lock and the first-come-first-served GPU turn.
// - "runtime/gpu_memory.h": free memory of a DirectML adapter, from the platform's GPU facts.
// - "runtime/ort_status.h": ONNX Runtime failures as tavro::Error, for C API calls made elsewhere.
// - "runtime/buffer.h": model bytes the program owns (a file read whole, room for a rewritten model).
// - "runtime/cpu_features.h": whether the processor lacks VNNI, which decides how INT8 weights load.
// - Load-time model rewrites on the protobuf bytes, each answering a new model or an error (then the caller
//   loads the model unchanged): "runtime/int8_weights.h" (INT8 weights as UINT8), "runtime/projection.h"
//   (MatMul over transposed weights as an integer product), "runtime/window.h" (an encoder that takes any
//   window); written with "runtime/model_writer.h", read with "runtime/proto.h" and "runtime/onnx_fields.h".
//
// A model loader in short:
//
//   namespace rt = tavro::runtime;
//   rt::SessionBuilder builder = TAVRO_TRY(rt::cpu_session_builder());   // or rt::session_builder(accelerator)
//   rt::Session session = TAVRO_TRY(builder.build_from_memory(model_bytes));   // or build_from_file(path)
//   std::vector<float> audio(16000);
//   const std::int64_t shape[] = {1, 16000};
//   rt::Tensor input = TAVRO_TRY(rt::Tensor::view(std::span(audio), shape));
//   const rt::Input inputs[] = {{"audio", &input}};
//   std::vector<rt::Tensor> outputs = TAVRO_TRY(session.run(inputs));   // every output, in the model's order
//   auto scores = outputs[0].data<float>();
#pragma once

#include "runtime/accelerator.h"
#include "runtime/binding.h"
#include "runtime/buffer.h"
#include "runtime/cpu_features.h"
#include "runtime/environment.h"
#include "runtime/gpu_memory.h"
#include "runtime/gpu_turns.h"
#include "runtime/int8_weights.h"
#include "runtime/model_writer.h"
#include "runtime/onnx_fields.h"
#include "runtime/ort_status.h"
#include "runtime/projection.h"
#include "runtime/proto.h"
#include "runtime/session.h"
#include "runtime/session_builder.h"
#include "runtime/tensor.h"
#include "runtime/window.h"
