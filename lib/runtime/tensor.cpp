#include "runtime/tensor.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "runtime/ort_status.h"

namespace tavro::runtime {
namespace {

template <class T>
constexpr ONNXTensorElementDataType element_type() {
  if constexpr (std::is_same_v<T, float>) return ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT;
  if constexpr (std::is_same_v<T, double>) return ONNX_TENSOR_ELEMENT_DATA_TYPE_DOUBLE;
  if constexpr (std::is_same_v<T, std::int64_t>) return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64;
  if constexpr (std::is_same_v<T, std::int32_t>) return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT32;
  if constexpr (std::is_same_v<T, std::int8_t>) return ONNX_TENSOR_ELEMENT_DATA_TYPE_INT8;
  if constexpr (std::is_same_v<T, std::uint8_t>) return ONNX_TENSOR_ELEMENT_DATA_TYPE_UINT8;
  if constexpr (std::is_same_v<T, bool>) return ONNX_TENSOR_ELEMENT_DATA_TYPE_BOOL;
}

struct InfoDeleter {
  void operator()(OrtTensorTypeAndShapeInfo* info) const { ort_api().ReleaseTensorTypeAndShapeInfo(info); }
};
using InfoPtr = std::unique_ptr<OrtTensorTypeAndShapeInfo, InfoDeleter>;

// element_count: the product of the dimensions, or nullopt for a negative dimension or an overflow.
std::optional<std::size_t> element_count(std::span<const std::int64_t> shape) {
  std::size_t count = 1;
  for (std::int64_t dim : shape) {
    if (dim < 0) return std::nullopt;
    const auto d = static_cast<std::size_t>(dim);
    if (d != 0 && count > SIZE_MAX / d) return std::nullopt;
    count *= d;
  }
  return count;
}

[[nodiscard]] Result<InfoPtr> tensor_info(const OrtValue* value) {
  if (value == nullptr) return fail(ErrorKind::InvalidInput, "the value is not a tensor");
  const OrtApi& api = ort_api();
  int is_tensor = 0;
  TAVRO_TRY(ort_check(api.IsTensor(value, &is_tensor)));
  if (!is_tensor) return fail(ErrorKind::InvalidInput, "the value is not a tensor");
  OrtTensorTypeAndShapeInfo* info = nullptr;
  TAVRO_TRY(ort_check(api.GetTensorTypeAndShape(value, &info)));
  return InfoPtr(info);
}

}  // namespace

Tensor::Tensor(Tensor&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}

Tensor& Tensor::operator=(Tensor&& other) noexcept {
  if (this != &other) {
    if (value_ != nullptr) ort_api().ReleaseValue(value_);
    value_ = std::exchange(other.value_, nullptr);
  }
  return *this;
}

Tensor::~Tensor() {
  if (value_ != nullptr) ort_api().ReleaseValue(value_);
}

template <TensorElement T>
Result<Tensor> Tensor::view(std::span<T> data, std::span<const std::int64_t> shape) {
  auto count = element_count(shape);
  if (!count || *count != data.size()) {
    return fail(ErrorKind::InvalidInput, "the tensor shape does not match its data");
  }
  const OrtMemoryInfo* memory = ort_cpu_memory();
  if (memory == nullptr) return fail(ErrorKind::Internal, "the inference runtime has no CPU memory");
  // An empty span may have no address; ONNX Runtime still wants one.
  static T empty{};
  void* address = data.empty() ? static_cast<void*>(&empty) : static_cast<void*>(data.data());
  OrtValue* value = nullptr;
  if (auto ok = ort_check(ort_api().CreateTensorWithDataAsOrtValue(memory, address, data.size_bytes(), shape.data(),
                                                                   shape.size(), element_type<T>(), &value));
      !ok) {
    return std::unexpected(ok.error());
  }
  return Tensor(value);
}

template <TensorElement T>
Result<Tensor> Tensor::allocate(std::span<const std::int64_t> shape) {
  auto count = element_count(shape);
  if (!count) return fail(ErrorKind::InvalidInput, "the tensor shape does not match its data");
  const OrtApi& api = ort_api();
  OrtAllocator* allocator = nullptr;
  TAVRO_TRY(ort_check(api.GetAllocatorWithDefaultOptions(&allocator)));
  OrtValue* value = nullptr;
  if (auto ok = ort_check(api.CreateTensorAsOrtValue(allocator, shape.data(), shape.size(), element_type<T>(), &value));
      !ok) {
    return std::unexpected(ok.error());
  }
  Tensor tensor(value);
  auto elements = TAVRO_TRY(tensor.mutable_data<T>());
  if (!elements.empty()) std::memset(static_cast<void*>(elements.data()), 0, elements.size_bytes());
  return tensor;
}

template <TensorElement T>
Result<std::span<const T>> Tensor::data() const {
  auto elements = TAVRO_TRY(const_cast<Tensor*>(this)->mutable_data<T>());
  return std::span<const T>(elements.data(), elements.size());
}

template <TensorElement T>
Result<std::span<T>> Tensor::mutable_data() {
  auto info = TAVRO_TRY(tensor_info(value_));
  const OrtApi& api = ort_api();
  ONNXTensorElementDataType type{};
  TAVRO_TRY(ort_check(api.GetTensorElementType(info.get(), &type)));
  if (type != element_type<T>()) return fail(ErrorKind::InvalidInput, "the tensor holds another element type");
  std::size_t count = 0;
  if (auto ok = ort_check(api.GetTensorShapeElementCount(info.get(), &count)); !ok) {
    return std::unexpected(ok.error());
  }
  if (count == 0) return std::span<T>();
  void* address = nullptr;
  TAVRO_TRY(ort_check(api.GetTensorMutableData(value_, &address)));
  return std::span<T>(static_cast<T*>(address), count);
}

Result<std::vector<std::int64_t>> Tensor::shape() const {
  auto info = TAVRO_TRY(tensor_info(value_));
  const OrtApi& api = ort_api();
  std::size_t rank = 0;
  TAVRO_TRY(ort_check(api.GetDimensionsCount(info.get(), &rank)));
  std::vector<std::int64_t> dims(rank);
  TAVRO_TRY(ort_check(api.GetDimensions(info.get(), dims.data(), rank)));
  return dims;
}

#define TAVRO_TENSOR_ELEMENT(T)                                                         \
  template Result<Tensor> Tensor::view<T>(std::span<T>, std::span<const std::int64_t>); \
  template Result<Tensor> Tensor::allocate<T>(std::span<const std::int64_t>);           \
  template Result<std::span<const T>> Tensor::data<T>() const;                          \
  template Result<std::span<T>> Tensor::mutable_data<T>();
TAVRO_TENSOR_ELEMENT(float)
TAVRO_TENSOR_ELEMENT(double)
TAVRO_TENSOR_ELEMENT(std::int64_t)
TAVRO_TENSOR_ELEMENT(std::int32_t)
TAVRO_TENSOR_ELEMENT(std::int8_t)
TAVRO_TENSOR_ELEMENT(std::uint8_t)
TAVRO_TENSOR_ELEMENT(bool)
#undef TAVRO_TENSOR_ELEMENT

}  // namespace tavro::runtime
