#include "runtime/cpu_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <atomic>
#include <cstdint>

namespace tavro::runtime {
namespace {

#if defined(__x86_64__) || defined(__i386__)

// The register state the system saves on a context switch (XCR0), or 0 when it does not tell (no OSXSAVE).
std::uint64_t enabled_register_state() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return 0;
  if ((ecx & (1u << 27)) == 0) return 0;  // OSXSAVE
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

bool detect_lacks_vnni() {
  unsigned max_leaf = __get_cpuid_max(0, nullptr);
  if (max_leaf < 7) return true;
  const std::uint64_t state = enabled_register_state();
  constexpr std::uint64_t kAvxState = 0x6;      // XMM and YMM
  constexpr std::uint64_t kAvx512State = 0xE6;  // XMM, YMM, opmask, ZMM upper halves, ZMM 16-31
  const bool avx_on = (state & kAvxState) == kAvxState;
  const bool avx512_on = (state & kAvx512State) == kAvx512State;

  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  const unsigned max_subleaf = eax;
  const bool avx512_vnni = avx512_on && (ecx & (1u << 11)) != 0;
  bool avx_vnni = false;
  if (max_subleaf >= 1) {
    __cpuid_count(7, 1, eax, ebx, ecx, edx);
    avx_vnni = avx_on && (eax & (1u << 4)) != 0;
  }
  return !avx512_vnni && !avx_vnni;
}

#else

bool detect_lacks_vnni() { return false; }

#endif

// -1: no override; 0 or 1: the answer.
std::atomic<int> lacks_override{-1};

}  // namespace

bool lacks_vnni() {
  if (const int forced = lacks_override.load(std::memory_order_acquire); forced >= 0) return forced == 1;
  static const bool lacks = detect_lacks_vnni();
  return lacks;
}

void set_lacks_vnni_override(std::optional<bool> lacks) {
  lacks_override.store(lacks ? (*lacks ? 1 : 0) : -1, std::memory_order_release);
}

}  // namespace tavro::runtime
