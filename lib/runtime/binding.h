// A run whose inputs and outputs are bound once: the same tensors, read and written in place at every run.
//
// A model that runs every 32 ms on buffers of its own binds them once and runs with nothing to look up, allocate
// or free per run; Session::run ("runtime/session.h") hands out fresh output tensors instead.
//
//   auto binding = TAVRO_TRY(tavro::runtime::Binding::create(session));
//   TAVRO_TRY(binding.bind_input("input", window));      // views over the caller's buffers
//   TAVRO_TRY(binding.bind_output("output", probability));
//   TAVRO_TRY(binding.bind_output_to_cpu("present_key_0"));   // or memory the runtime allocates per run
//   for (;;) {
//     fill(window_buffer);
//     TAVRO_TRY(binding.run());                           // probability_buffer now holds the answer
//   }
#pragma once

#include <vector>

#include <onnxruntime_c_api.h>

#include "base/error.h"
#include "runtime/session.h"
#include "runtime/tensor.h"

namespace tavro::runtime {

// Binding: one session's bound inputs and outputs. Movable, not copyable. The session and every bound tensor
// (and the buffers they view) must outlive it; one run at a time.
class Binding {
 public:
  // create: an empty binding of `session`. Fails with ONNX Runtime's error.
  [[nodiscard]] static Result<Binding> create(const Session& session);

  Binding(Binding&& other) noexcept;
  Binding& operator=(Binding&& other) noexcept;
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;
  ~Binding();

  // bind_input / bind_output: binds the model's input or output `name` to `tensor` (binding a name again replaces
  // the tensor). An output is written into the tensor's own memory, which must have the output's shape. Fails with
  // ONNX Runtime's error (an unknown name: ONNX Runtime then leaves the binding unable to bind again, so make a new
  // one), and with InvalidInput "a model input is missing" (or "a model output is missing") for an empty tensor,
  // which changes nothing.
  [[nodiscard]] Result<void> bind_input(const char* name, const Tensor& tensor);
  [[nodiscard]] Result<void> bind_output(const char* name, const Tensor& tensor);

  // bind_output_to_cpu: binds the model's output `name` to CPU memory that ONNX Runtime allocates at the next run
  // in the shape that run gives it (an output whose shape is not known before, such as a key/value cache). The
  // memory then stays bound, in that shape, for later runs: bind again before a run of another shape. Fails with
  // ONNX Runtime's error (the name is not checked here).
  [[nodiscard]] Result<void> bind_output_to_cpu(const char* name);

  // outputs: the outputs of the last run, in the order they were bound, each owning its value (those bound to
  // the caller's tensors are new handles on the same memory). Fails with ONNX Runtime's error; empty before the
  // first run.
  [[nodiscard]] Result<std::vector<Tensor>> outputs() const;

  // run: one inference on what is bound; the outputs' memory holds the answers. `options` may be null. Fails with
  // ONNX Runtime's error (a wrong shape or type, an input left unbound, a failing kernel); the outputs' memory may
  // then hold anything.
  [[nodiscard]] Result<void> run(const RunOptions* options = nullptr);

 private:
  Binding(OrtSession* session, OrtIoBinding* binding) : session_(session), binding_(binding) {}
  OrtSession* session_ = nullptr;
  OrtIoBinding* binding_ = nullptr;
};

}  // namespace tavro::runtime
