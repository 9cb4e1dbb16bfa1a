// A built ONNX Runtime session and one inference on it. Sessions come from a SessionBuilder
// ("runtime/session_builder.h").
//
//   const char* const outputs[] = {"output", "stateN"};
//   const tavro::runtime::Input inputs[] = {{"input", &window}, {"state", &state}, {"sr", &rate}};
//   auto result = session.run(inputs, outputs);
//   if (!result) return std::unexpected(result.error());
//   auto probability = (*result)[0].data<float>();
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include <onnxruntime_c_api.h>

#include "base/error.h"
#include "runtime/tensor.h"

namespace tavro::runtime {

// Input: one named input of a run. Both the name and the tensor must outlive the run call.
struct Input {
  const char* name;
  const Tensor* tensor;
};

// RunOptions: the options of one inference (see shrinking_run_options in "runtime/session_builder.h").
// Movable, not copyable.
class RunOptions {
 public:
  // create: plain run options. Fails with ONNX Runtime's error.
  [[nodiscard]] static Result<RunOptions> create();

  RunOptions(RunOptions&& other) noexcept;
  RunOptions& operator=(RunOptions&& other) noexcept;
  RunOptions(const RunOptions&) = delete;
  RunOptions& operator=(const RunOptions&) = delete;
  ~RunOptions();

  // add_config_entry: adds a run configuration entry. Fails with ONNX Runtime's error; the options are then as
  // they were.
  [[nodiscard]] Result<void> add_config_entry(const std::string& key, const std::string& value);

  // config_entries: the entries added so far, in order (ONNX Runtime cannot be asked for them).
  const std::vector<std::pair<std::string, std::string>>& config_entries() const { return entries_; }

  OrtRunOptions* handle() const { return options_; }

 private:
  explicit RunOptions(OrtRunOptions* options) : options_(options) {}
  OrtRunOptions* options_ = nullptr;
  std::vector<std::pair<std::string, std::string>> entries_;
};

// Session: one loaded model. Movable, not copyable. One run at a time per session is the rule in this program
// (ONNX Runtime itself allows concurrent runs).
class Session {
 public:
  explicit Session(OrtSession* session);  // takes ownership; reads the input and output names
  Session(Session&& other) noexcept;
  Session& operator=(Session&& other) noexcept;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // input_names / output_names: the model's names, in the model's order.
  const std::vector<std::string>& input_names() const { return inputs_; }
  const std::vector<std::string>& output_names() const { return outputs_; }

  // run: one inference with `inputs`, returning the outputs named in `outputs` in that order; an empty
  // `outputs` returns every output in the model's order. `options` may be null. Fails with ONNX Runtime's error
  // (an unknown name, a wrong shape or type, a failing kernel); nothing is returned then.
  [[nodiscard]] Result<std::vector<Tensor>> run(std::span<const Input> inputs,
                                                std::span<const char* const> outputs = {},
                                                const RunOptions* options = nullptr);

  // handle: the session itself, for C API calls this class does not wrap (convert statuses with
  // "runtime/ort_status.h").
  OrtSession* handle() const { return session_; }

 private:
  OrtSession* session_ = nullptr;
  std::vector<std::string> inputs_;
  std::vector<std::string> outputs_;
};

}  // namespace tavro::runtime
