#include "speech/speech_output.h"

namespace tavro::speech {

SpeechCounts speech_counters_read(const SpeechCounters& counters) {
  return {.given = counters.given.load(),
          .read = counters.read.load(),
          .skipped = counters.skipped.load(),
          .failed = counters.failed.load()};
}

}  // namespace tavro::speech
