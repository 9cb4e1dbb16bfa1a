/*
 * Answers which languages the program's own voices cover and takes plain copies of the live
 * counters.
 */
#include "speech/speech_output.h"

#include <algorithm>
#include <array>

#include "speech/voice_id.h"

namespace tavro::speech {
namespace {

constexpr std::array<std::string_view, 5> kOwnVoiceLanguages = {"en", "es", "ja", "zh", "ko"};

}  // namespace

bool speaks_language(std::string_view tag) {
  // "ES_mx" is reduced to "es" and matches; "eng" stays whole and does not.
  return std::ranges::find(kOwnVoiceLanguages, voice_key(tag)) != kOwnVoiceLanguages.end();
}

SpeechCounts speech_counters_read(const SpeechCounters& counters) {
  return {.given = counters.given.load(),
          .read = counters.read.load(),
          .skipped = counters.skipped.load(),
          .failed = counters.failed.load()};
}

}  // namespace tavro::speech
