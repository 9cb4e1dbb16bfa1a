// Tensors in and out of ONNX Runtime sessions, on the CPU.
//
// A Tensor owns one ONNX Runtime value. Inputs are usually views over the caller's own buffers (no copy, so a
// model that runs every 32 ms reuses the same memory); outputs come back from Session::run owning their data.
//
//   std::vector<float> window(576);
//   const std::int64_t shape[] = {1, 576};
//   auto input = tavro::runtime::Tensor::view(std::span(window), shape);   // window must outlive it
//   ...
//   auto probability = outputs[0].data<float>();   // Result<std::span<const float>>
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include <onnxruntime_c_api.h>

#include "base/error.h"

namespace tavro::runtime {

// TensorElement: the element types this library moves in and out of tensors.
template <class T>
concept TensorElement = std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::uint8_t> ||
    std::is_same_v<T, bool>;

// Tensor: one ONNX Runtime value. Movable, not copyable; a moved-from Tensor holds nothing.
class Tensor {
 public:
  Tensor() = default;
  explicit Tensor(OrtValue* value) : value_(value) {}  // takes ownership
  Tensor(Tensor&& other) noexcept;
  Tensor& operator=(Tensor&& other) noexcept;
  Tensor(const Tensor&) = delete;
  Tensor& operator=(const Tensor&) = delete;
  ~Tensor();

  // view: a tensor over `data` with `shape` (an empty shape is a scalar); no copy. `data` must stay alive and in
  // place while the tensor or any run it is given to lives; the session may read it at every run. Fails with
  // InvalidInput "the tensor shape does not match its data" when the shape's element count is not data.size()
  // (or a dimension is negative), and with ONNX Runtime's error otherwise.
  template <TensorElement T>
  [[nodiscard]] static Result<Tensor> view(std::span<T> data, std::span<const std::int64_t> shape);

  // allocate: a tensor of `shape` whose memory ONNX Runtime owns, zero-filled; write it through mutable_data.
  // Fails as view does (a negative dimension) or with ONNX Runtime's error.
  template <TensorElement T>
  [[nodiscard]] static Result<Tensor> allocate(std::span<const std::int64_t> shape);

  // data: the elements, valid while the tensor lives. Fails with InvalidInput "the tensor holds another element
  // type" when its elements are not T, and with InvalidInput "the value is not a tensor" for sequences and maps.
  template <TensorElement T>
  [[nodiscard]] Result<std::span<const T>> data() const;
  template <TensorElement T>
  [[nodiscard]] Result<std::span<T>> mutable_data();

  // shape: the dimensions; fails with ONNX Runtime's error, or "the value is not a tensor".
  [[nodiscard]] Result<std::vector<std::int64_t>> shape() const;

  // handle: the value itself, for C API calls this class does not wrap (still owned by the tensor).
  OrtValue* handle() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  OrtValue* value_ = nullptr;
};

}  // namespace tavro::runtime
