// The context's abort flag, shared by the model (which sets it from any thread) and its context (whose abort
// callback reads it on the decoding thread).
#pragma once

#include <atomic>
#include <cstdint>

namespace tavro::llama::internal {

struct AbortCell {
  alignas(std::atomic_ref<std::int32_t>::required_alignment) std::int32_t flag = 0;

  void set(std::int32_t value) { std::atomic_ref<std::int32_t>(flag).store(value); }
  std::int32_t get() const { return std::atomic_ref<const std::int32_t>(flag).load(); }
  // address: what the bridge's abort callback reads (with atomic loads).
  const std::int32_t* address() const { return &flag; }
};

}  // namespace tavro::llama::internal
