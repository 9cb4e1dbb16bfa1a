/*
 * Runs a loaded ONNX Runtime session on named tensors and owns the C handles behind sessions and
 * run options. A session reads its input and output names once, when it is constructed, and a run
 * that asks for no particular output uses that stored list. Each handle has one owner: moving
 * empties the source, and the destructor releases what is left. Failures of the C API pass through
 * `ort_check` and reach callers of runs and run options as errors.
 */
#include "runtime/session.h"

#include "runtime/ort_status.h"

namespace tavro::runtime {
namespace {

using NameGetter = OrtStatus* (*)(const OrtSession*, size_t, OrtAllocator*, char**);

// Names are read once at load; a failure leaves the list short, and runs by name still work.
std::vector<std::string> read_names(OrtSession* session, bool inputs) {
  const OrtApi& api = ort_api();
  std::vector<std::string> names;
  OrtAllocator* allocator = nullptr;
  if (!ort_check(api.GetAllocatorWithDefaultOptions(&allocator))) return names;
  std::size_t count = 0;
  auto counted = inputs ? api.SessionGetInputCount(session, &count) : api.SessionGetOutputCount(session, &count);
  if (!ort_check(counted)) return names;
  NameGetter get = inputs ? api.SessionGetInputName : api.SessionGetOutputName;
  for (std::size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    // Stopping, rather than skipping the name, keeps list positions equal to the model's indices:
    // if name 2 of 4 fails, the list holds names 0 and 1.
    if (!ort_check(get(session, i, allocator, &name))) break;
    names.emplace_back(name);
    (void)ort_check(api.AllocatorFree(allocator, name));  // the name is copied; a failed free only leaks it
  }
  return names;
}

}  // namespace

Result<RunOptions> RunOptions::create() {
  OrtRunOptions* options = nullptr;
  TAVRO_TRY(ort_check(ort_api().CreateRunOptions(&options)));
  return RunOptions(options);
}

RunOptions::RunOptions(RunOptions&& other) noexcept
    : options_(std::exchange(other.options_, nullptr)), entries_(std::move(other.entries_)) {}

// Without the self check, the handle would be released and then stored again as if it were alive.
RunOptions& RunOptions::operator=(RunOptions&& other) noexcept {
  if (this != &other) {
    if (options_ != nullptr) ort_api().ReleaseRunOptions(options_);
    options_ = std::exchange(other.options_, nullptr);
    entries_ = std::move(other.entries_);
  }
  return *this;
}

RunOptions::~RunOptions() {
  if (options_ != nullptr) ort_api().ReleaseRunOptions(options_);
}

Result<void> RunOptions::add_config_entry(const std::string& key, const std::string& value) {
  TAVRO_TRY(ort_check(ort_api().AddRunConfigEntry(options_, key.c_str(), value.c_str())));
  // Recorded only after the runtime accepted the entry, so `entries_` never lists a refused one. A
  // key set twice appears twice, in call order.
  entries_.emplace_back(key, value);
  return {};
}

// Takes over the handle. The names are read through the parameter, not `session_`, so this does
// not depend on the order in which the members are declared.
Session::Session(OrtSession* session)
    : session_(session), inputs_(read_names(session, true)), outputs_(read_names(session, false)) {}

// The moved-from session keeps a null handle, which its destructor skips and `run` answers with an
// Internal error.
Session::Session(Session&& other) noexcept
    : session_(std::exchange(other.session_, nullptr)),
      inputs_(std::move(other.inputs_)),
      outputs_(std::move(other.outputs_)) {}

Session& Session::operator=(Session&& other) noexcept {
  if (this != &other) {
    if (session_ != nullptr) ort_api().ReleaseSession(session_);
    session_ = std::exchange(other.session_, nullptr);
    inputs_ = std::move(other.inputs_);
    outputs_ = std::move(other.outputs_);
  }
  return *this;
}

Session::~Session() {
  if (session_ != nullptr) ort_api().ReleaseSession(session_);
}

// Results come back in the order of `outputs`, or in the stored name order when it is empty. A
// null `options` runs with the runtime's defaults.
Result<std::vector<Tensor>> Session::run(std::span<const Input> inputs, std::span<const char* const> outputs,
                                         const RunOptions* options) {
  if (session_ == nullptr) return fail(ErrorKind::Internal, "the session is gone");
  // Small fixed arrays cover every model of the program without allocating on the hot path.
  constexpr std::size_t kInline = 8;
  const char* input_names_inline[kInline];
  const OrtValue* input_values_inline[kInline];
  std::vector<const char*> input_names_heap;
  std::vector<const OrtValue*> input_values_heap;
  const char** input_names = input_names_inline;
  const OrtValue** input_values = input_values_inline;
  // Eight inputs still fit the arrays; a ninth switches both to vectors. They are sized before
  // `data()` is taken and not resized later, so the pointers hold until the run.
  if (inputs.size() > kInline) {
    input_names_heap.resize(inputs.size());
    input_values_heap.resize(inputs.size());
    input_names = input_names_heap.data();
    input_values = input_values_heap.data();
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // Checked before the runtime is called, while there are no output values to release.
    if (inputs[i].name == nullptr || inputs[i].tensor == nullptr || !*inputs[i].tensor) {
      return fail(ErrorKind::InvalidInput, "a model input is missing");
    }
    input_names[i] = inputs[i].name;
    input_values[i] = inputs[i].tensor->handle();
  }

  // Declared outside the branch because `outputs` becomes a span over it and is still read by the
  // run below. Its pointers lead into the strings of `outputs_`.
  std::vector<const char*> all_outputs;
  if (outputs.empty()) {
    for (const auto& name : outputs_) all_outputs.push_back(name.c_str());
    outputs = all_outputs;
  }
  // A null entry asks the runtime to allocate that output itself, and after a failed run it marks
  // an output that was not produced.
  std::vector<OrtValue*> values(outputs.size(), nullptr);
  if (auto ok = ort_check(ort_api().Run(session_, options ? options->handle() : nullptr, input_names, input_values,
                                        inputs.size(), outputs.data(), outputs.size(), values.data()));
      !ok) {
    // No Tensor holds these values yet, so any that were produced before the failure must be
    // released by hand.
    for (OrtValue* value : values) {
      if (value != nullptr) ort_api().ReleaseValue(value);
    }
    return std::unexpected(ok.error());
  }
  std::vector<Tensor> result;
  result.reserve(values.size());
  for (OrtValue* value : values) result.emplace_back(value);
  return result;
}

}  // namespace tavro::runtime
