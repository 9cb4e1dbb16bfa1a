// ONNX Runtime input/output binding for Whisper's sessions: inputs bound by name, outputs bound to a memory
// description (CPU memory or a GPU's), and a run's outputs taken out by name so that the decoder's cache can be
// bound as the next run's input without copying. The one place of the recognizer that calls these parts of
// ONNX Runtime's C API.
//
//   auto cpu = tavro::asr::MemoryDescription::create("Cpu", 0);
//   auto binding = tavro::asr::WhisperBinding::create(session);
//   binding->bind_input("input_ids", ids);
//   binding->bind_output("logits", *cpu);
//   binding->run(nullptr);
//   auto outputs = binding->outputs();   // name → tensor
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <onnxruntime_c_api.h>

#include "asr/error.h"
#include "runtime/accelerator.h"
#include "runtime/session.h"
#include "runtime/tensor.h"

namespace tavro::asr {

// MemoryDescription: where a run leaves a tensor: "Cpu", "Cuda" or "DML" with a device number, the device
// allocator and the default memory type. Movable, not copyable.
class MemoryDescription {
 public:
  // create: fails with Inference carrying ONNX Runtime's error.
  [[nodiscard]] static AsrResult<MemoryDescription> create(const char* device, int id);
  // cpu: "Cpu" with device 0.
  [[nodiscard]] static AsrResult<MemoryDescription> cpu() { return create("Cpu", 0); }
  // on: "Cpu" for the CPU, "Cuda" with its device, "DML" with its adapter (0 when none is given).
  [[nodiscard]] static AsrResult<MemoryDescription> on(const runtime::Accelerator& accelerator);

  MemoryDescription(MemoryDescription&& other) noexcept;
  MemoryDescription& operator=(MemoryDescription&& other) noexcept;
  MemoryDescription(const MemoryDescription&) = delete;
  MemoryDescription& operator=(const MemoryDescription&) = delete;
  ~MemoryDescription();

  const OrtMemoryInfo* handle() const { return info_; }

 private:
  explicit MemoryDescription(OrtMemoryInfo* info) : info_(info) {}
  OrtMemoryInfo* info_ = nullptr;
};

// NamedTensor: one output of a run.
struct NamedTensor {
  std::string name;
  runtime::Tensor tensor;
};

// WhisperBinding: the bound inputs and outputs of one session. The session must outlive the binding. Movable, not
// copyable. Every failure is Inference with ONNX Runtime's error.
class WhisperBinding {
 public:
  [[nodiscard]] static AsrResult<WhisperBinding> create(runtime::Session& session);

  WhisperBinding(WhisperBinding&& other) noexcept;
  WhisperBinding& operator=(WhisperBinding&& other) noexcept;
  WhisperBinding(const WhisperBinding&) = delete;
  WhisperBinding& operator=(const WhisperBinding&) = delete;
  ~WhisperBinding();

  // bind_input: binds `value` to the input `name` (replacing an earlier one). The binding keeps its own
  // reference to the value's data; a view's buffer must stay alive while it is bound.
  [[nodiscard]] AsrResult<void> bind_input(const std::string& name, const runtime::Tensor& value);
  // bind_output: the output `name` is allocated anew by the next run in `memory`.
  [[nodiscard]] AsrResult<void> bind_output(const std::string& name, const MemoryDescription& memory);
  // run: one inference with the bound values; `options` may be null.
  [[nodiscard]] AsrResult<void> run(const runtime::RunOptions* options);
  // outputs: the last run's outputs, in the order they were bound, each its own reference.
  [[nodiscard]] AsrResult<std::vector<NamedTensor>> outputs() const;

 private:
  WhisperBinding(OrtSession* session, OrtIoBinding* binding) : session_(session), binding_(binding) {}
  OrtSession* session_ = nullptr;
  OrtIoBinding* binding_ = nullptr;
};

// input_dimensions: the dimensions of the session input at `index`, -1 where open; none when the input is not
// a tensor.
[[nodiscard]] AsrResult<std::optional<std::vector<std::int64_t>>> input_dimensions(const runtime::Session& session,
                                                                                   std::size_t index);

// bracketed_shape: "[1, 20, -1, 64]".
std::string bracketed_shape(const std::vector<std::int64_t>& shape);

}  // namespace tavro::asr
