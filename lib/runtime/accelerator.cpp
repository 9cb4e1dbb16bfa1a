#include "runtime/accelerator.h"

namespace tavro::runtime {
namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string accelerator_fmt(const Accelerator& accelerator) {
  return std::visit(Overloaded{
                        [](const Cpu&) { return std::string("CPU"); },
                        [](const Cuda& cuda) { return "CUDA (GPU " + std::to_string(cuda.device) + ")"; },
                        [](const DirectMl& dml) {
                          if (!dml.device) return std::string("DirectML");
                          return "DirectML (GPU " + std::to_string(*dml.device) + ")";
                        },
                    },
                    accelerator);
}

bool is_gpu(const Accelerator& accelerator) { return !std::holds_alternative<Cpu>(accelerator); }

std::vector<Accelerator> accelerator_fallbacks(const Accelerator& accelerator) {
  if (std::holds_alternative<Cpu>(accelerator)) return {Cpu{}};
  if (std::holds_alternative<Cuda>(accelerator)) return {accelerator, DirectMl{}, Cpu{}};
  return {accelerator, Cpu{}};
}

}  // namespace tavro::runtime
