#include "speech/speech_output.h"

#include <array>
#include <cctype>

namespace tavro::speech {
namespace {

constexpr std::array<std::string_view, 5> kOwnVoiceLanguages = {"en", "es", "ja", "zh", "ko"};

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool speaks_language(std::string_view tag) {
  const std::string_view primary = tag.substr(0, tag.find_first_of("-_"));
  for (std::string_view language : kOwnVoiceLanguages) {
    if (equal_ignoring_ascii_case(primary, language)) return true;
  }
  return false;
}

SpeechCounts speech_counters_read(const SpeechCounters& counters) {
  return {.given = counters.given.load(),
          .read = counters.read.load(),
          .skipped = counters.skipped.load(),
          .failed = counters.failed.load()};
}

}  // namespace tavro::speech
