/*
 * Runs a model through ONNX Runtime's I/O binding, where inputs and outputs are attached by name
 * before the run. A MemoryDescription says on which device an output is to be placed; a
 * WhisperBinding is created from a session, has its inputs and outputs bound, is run, and then
 * hands its results over through outputs(). Both classes own one runtime handle, can be moved, and
 * release it on destruction. The binding holds only the session's handle, so the session must
 * outlive it. Failed runtime calls come back as inference errors.
 */
#include "asr/whisper/binding.h"

#include <variant>

#include "runtime/ort_status.h"

namespace tavro::asr {
namespace {

AsrResult<void> check(OrtStatus* status) {
  if (auto ok = runtime::ort_check(status); !ok) return std::unexpected(AsrError::inference(ok.error()));
  return {};
}

// The default allocator belongs to the runtime, so callers use it to free buffers but must not
// release it.
[[nodiscard]] AsrResult<OrtAllocator*> default_allocator() {
  OrtAllocator* allocator = nullptr;
  if (auto ok = check(runtime::ort_api().GetAllocatorWithDefaultOptions(&allocator)); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  return allocator;
}

}  // namespace

AsrResult<MemoryDescription> MemoryDescription::create(const char* device, int id) {
  OrtMemoryInfo* info = nullptr;
  if (auto ok = check(runtime::ort_api().CreateMemoryInfo(device, OrtDeviceAllocator, id, OrtMemTypeDefault, &info));
      !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  // The new object takes over the handle, and its destructor releases it.
  return MemoryDescription(info);
}

AsrResult<MemoryDescription> MemoryDescription::on(const runtime::Accelerator& accelerator) {
  // The strings are the device names the runtime itself uses. DirectML without a chosen device
  // falls back to device 0, and an accelerator that is neither of the two gets CPU memory.
  if (const auto* cuda = std::get_if<runtime::Cuda>(&accelerator))
    return create("Cuda", static_cast<int>(cuda->device));
  if (const auto* dml = std::get_if<runtime::DirectMl>(&accelerator)) return create("DML", dml->device.value_or(0));
  return cpu();
}

// The source is left with a null handle, which its destructor skips, so the handle is released
// once.
MemoryDescription::MemoryDescription(MemoryDescription&& other) noexcept : info_(std::exchange(other.info_, nullptr)) {}

MemoryDescription& MemoryDescription::operator=(MemoryDescription&& other) noexcept {
  // On self-assignment the release below would free the handle that the object then goes on
  // holding.
  if (this != &other) {
    if (info_ != nullptr) runtime::ort_api().ReleaseMemoryInfo(info_);
    info_ = std::exchange(other.info_, nullptr);
  }
  return *this;
}

MemoryDescription::~MemoryDescription() {
  if (info_ != nullptr) runtime::ort_api().ReleaseMemoryInfo(info_);
}

AsrResult<WhisperBinding> WhisperBinding::create(runtime::Session& session) {
  OrtIoBinding* binding = nullptr;
  if (auto ok = check(runtime::ort_api().CreateIoBinding(session.handle(), &binding)); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  return WhisperBinding(session.handle(), binding);
}

WhisperBinding::WhisperBinding(WhisperBinding&& other) noexcept
    : session_(std::exchange(other.session_, nullptr)), binding_(std::exchange(other.binding_, nullptr)) {}

WhisperBinding& WhisperBinding::operator=(WhisperBinding&& other) noexcept {
  if (this != &other) {
    // The old binding has to be released before its pointer is overwritten, or it would leak.
    if (binding_ != nullptr) runtime::ort_api().ReleaseIoBinding(binding_);
    session_ = std::exchange(other.session_, nullptr);
    binding_ = std::exchange(other.binding_, nullptr);
  }
  return *this;
}

WhisperBinding::~WhisperBinding() {
  if (binding_ != nullptr) runtime::ort_api().ReleaseIoBinding(binding_);
}

AsrResult<void> WhisperBinding::bind_input(const std::string& name, const runtime::Tensor& value) {
  // An empty tensor is refused here, before its handle reaches the runtime.
  if (!value) return std::unexpected(AsrError::inference("a model input is missing"));
  return check(runtime::ort_api().BindInput(binding_, name.c_str(), value.handle()));
}

AsrResult<void> WhisperBinding::bind_output(const std::string& name, const MemoryDescription& memory) {
  // Only the place is given, not a buffer: the runtime allocates the output during the run, so its
  // shape need not be known beforehand.
  return check(runtime::ort_api().BindOutputToDevice(binding_, name.c_str(), memory.handle()));
}

AsrResult<void> WhisperBinding::run(const runtime::RunOptions* options) {
  // Null options make the runtime use its defaults.
  return check(runtime::ort_api().RunWithBinding(session_, options ? options->handle() : nullptr, binding_));
}

AsrResult<std::vector<NamedTensor>> WhisperBinding::outputs() const {
  const OrtApi& api = runtime::ort_api();
  auto allocator = TAVRO_TRY(default_allocator());

  char* names = nullptr;
  std::size_t* lengths = nullptr;
  std::size_t name_count = 0;
  if (auto ok = check(api.GetBoundOutputNames(binding_, allocator, &names, &lengths, &name_count)); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  std::vector<std::string> output_names;
  std::size_t offset = 0;
  for (std::size_t i = 0; i < name_count; ++i) {
    // The names lie in one buffer without terminators. With lengths 6 and 7 the second name starts
    // at offset 6.
    output_names.emplace_back(names + offset, lengths[i]);
    offset += lengths[i];
  }
  // The names are copied already: a failed free only leaks them.
  if (names != nullptr) (void)check(api.AllocatorFree(allocator, names));
  if (lengths != nullptr) (void)check(api.AllocatorFree(allocator, lengths));

  OrtValue** values = nullptr;
  std::size_t value_count = 0;
  if (auto ok = check(api.GetBoundOutputValues(binding_, allocator, &values, &value_count)); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  std::vector<NamedTensor> outputs;
  outputs.reserve(value_count);
  for (std::size_t i = 0; i < value_count; ++i) {
    // Names and values are paired by position. The index test is needed because the two counts are
    // compared only after the loop.
    outputs.push_back({i < output_names.size() ? output_names[i] : std::string(), runtime::Tensor(values[i])});
  }
  // The tensors own their values now: a failed free only leaks the array.
  if (values != nullptr) (void)check(api.AllocatorFree(allocator, values));
  // The comparison waits until each value sits in a tensor, so this error return releases them;
  // returning earlier would leak them.
  if (value_count != output_names.size()) {
    return std::unexpected(AsrError::inference("the bound outputs do not match their names"));
  }
  return outputs;
}

// An empty optional means that the input is not a tensor; a failed runtime call gives an error
// instead.
AsrResult<std::optional<std::vector<std::int64_t>>> input_dimensions(const runtime::Session& session,
                                                                     std::size_t index) {
  const OrtApi& api = runtime::ort_api();
  OrtTypeInfo* type = nullptr;
  if (auto ok = check(api.SessionGetInputTypeInfo(session.handle(), index, &type)); !ok) {
    return std::unexpected(std::move(ok.error()));
  }
  // Ownership is taken before the calls that may return early. `tensor` below points into this
  // object, so it must live until the dimensions are read.
  const std::unique_ptr<OrtTypeInfo, void (*)(OrtTypeInfo*)> owned(
      type, [](OrtTypeInfo* t) { runtime::ort_api().ReleaseTypeInfo(t); });
  ONNXType kind = ONNX_TYPE_UNKNOWN;
  TAVRO_TRY(check(api.GetOnnxTypeFromTypeInfo(type, &kind)));
  if (kind != ONNX_TYPE_TENSOR) return std::nullopt;
  const OrtTensorTypeAndShapeInfo* tensor = nullptr;
  TAVRO_TRY(check(api.CastTypeInfoToTensorInfo(type, &tensor)));
  if (tensor == nullptr) return std::nullopt;
  std::size_t count = 0;
  TAVRO_TRY(check(api.GetDimensionsCount(tensor, &count)));
  // A scalar has a count of 0 and gives an empty vector, which differs from the empty optional.
  // Dimensions without a fixed size are reported as -1.
  std::vector<std::int64_t> dims(count);
  if (auto ok = check(api.GetDimensions(tensor, dims.data(), count)); !ok)
    return std::unexpected(std::move(ok.error()));
  return dims;
}

// {1, 80, -1} gives "[1, 80, -1]" and an empty shape gives "[]".
std::string bracketed_shape(const std::vector<std::int64_t>& shape) {
  std::string text = "[";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(shape[i]);
  }
  return text + "]";
}

}  // namespace tavro::asr
