// What the processor offers that decides how quantised models are loaded.
//
// ONNX Runtime's integer kernels run INT8 × INT8 products fast only with VNNI; without it, weights stored as
// UINT8 take the faster path. Loaders of quantised models ask once and rewrite the weights when it is missing
// ("runtime/int8_weights.h"):
//
//   if (tavro::runtime::lacks_vnni()) { auto rewritten = tavro::runtime::rewrite_initializers(bytes); ... }
#pragma once

#include <optional>

namespace tavro::runtime {

// lacks_vnni: true when the processor has neither AVX-VNNI (CPUID leaf 7 sub-leaf 1, EAX bit 4, with the AVX
// register state enabled by the system) nor AVX-512 VNNI (leaf 7 sub-leaf 0, ECX bit 11, with the AVX-512
// register state enabled). Detected on the first call and cached for the process; thread-safe. Processors other
// than x86 give false (nothing to rewrite for).
bool lacks_vnni();

// set_lacks_vnni_override: what lacks_vnni answers for the whole process from now on, instead of the
// processor's features; nullopt goes back to the processor. For tests, so that both ways of loading a quantised
// model run on any processor. Thread-safe.
void set_lacks_vnni_override(std::optional<bool> lacks);

}  // namespace tavro::runtime
