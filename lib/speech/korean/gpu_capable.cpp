#include "speech/korean/model_set.h"

namespace tavro::speech {

bool voice_gpu_capable() {
  // The voices' sessions are built for the CPU only; the value is fixed on first use all the same, so that every
  // caller in the process sees the same answer.
  static const bool capable = false;
  return capable;
}

}  // namespace tavro::speech
