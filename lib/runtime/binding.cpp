#include "runtime/binding.h"

#include <utility>

#include "runtime/ort_status.h"

namespace tavro::runtime {

Result<Binding> Binding::create(const Session& session) {
  if (session.handle() == nullptr) return fail(ErrorKind::Internal, "the session is gone");
  OrtIoBinding* binding = nullptr;
  TAVRO_TRY(ort_check(ort_api().CreateIoBinding(session.handle(), &binding)));
  return Binding(session.handle(), binding);
}

Binding::Binding(Binding&& other) noexcept
    : session_(std::exchange(other.session_, nullptr)), binding_(std::exchange(other.binding_, nullptr)) {}

Binding& Binding::operator=(Binding&& other) noexcept {
  if (this != &other) {
    if (binding_ != nullptr) ort_api().ReleaseIoBinding(binding_);
    session_ = std::exchange(other.session_, nullptr);
    binding_ = std::exchange(other.binding_, nullptr);
  }
  return *this;
}

Binding::~Binding() {
  if (binding_ != nullptr) ort_api().ReleaseIoBinding(binding_);
}

Result<void> Binding::bind_input(const char* name, const Tensor& tensor) {
  if (binding_ == nullptr) return fail(ErrorKind::Internal, "the binding is gone");
  if (name == nullptr || !tensor) return fail(ErrorKind::InvalidInput, "a model input is missing");
  return ort_check(ort_api().BindInput(binding_, name, tensor.handle()));
}

Result<void> Binding::bind_output(const char* name, const Tensor& tensor) {
  if (binding_ == nullptr) return fail(ErrorKind::Internal, "the binding is gone");
  if (name == nullptr || !tensor) return fail(ErrorKind::InvalidInput, "a model output is missing");
  return ort_check(ort_api().BindOutput(binding_, name, tensor.handle()));
}

Result<void> Binding::bind_output_to_cpu(const char* name) {
  if (binding_ == nullptr) return fail(ErrorKind::Internal, "the binding is gone");
  if (name == nullptr) return fail(ErrorKind::InvalidInput, "a model output is missing");
  const OrtMemoryInfo* info = ort_cpu_memory();
  if (info == nullptr) return fail(ErrorKind::Internal, "no CPU memory description");
  return ort_check(ort_api().BindOutputToDevice(binding_, name, info));
}

Result<std::vector<Tensor>> Binding::outputs() const {
  if (binding_ == nullptr) return fail(ErrorKind::Internal, "the binding is gone");
  const OrtApi& api = ort_api();
  OrtAllocator* allocator = nullptr;
  TAVRO_TRY(ort_check(api.GetAllocatorWithDefaultOptions(&allocator)));
  OrtValue** values = nullptr;
  std::size_t count = 0;
  TAVRO_TRY(ort_check(api.GetBoundOutputValues(binding_, allocator, &values, &count)));
  std::vector<Tensor> tensors;
  tensors.reserve(count);
  for (std::size_t i = 0; i < count; ++i) tensors.emplace_back(values[i]);
  if (values != nullptr) allocator->Free(allocator, values);
  return tensors;
}

Result<void> Binding::run(const RunOptions* options) {
  if (binding_ == nullptr) return fail(ErrorKind::Internal, "the binding is gone");
  return ort_check(ort_api().RunWithBinding(session_, options ? options->handle() : nullptr, binding_));
}

}  // namespace tavro::runtime
