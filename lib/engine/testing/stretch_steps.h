// Test support for the session loop's later steps: a cut decided elsewhere (as the other side or a lent
// recognizer would offer one) and a heard-language vote that is counted, while lines are sent as the default
// steps send them.
//
//   auto steps = std::make_shared<StretchSteps>();
//   steps->cut = 32000;           // offered while it lies inside the open segment
//   options.steps = steps;
//   ... run the loop ...
//   EXPECT_EQ(steps->votes, 1);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/listen/live_session_loop.h"

namespace tavro::engine::testing {

// StretchSteps: the loop's later steps with a cut decided elsewhere and a heard-language vote, sending lines
// as the default steps do. Each vote is the default one, with a LanguageDetected notice of its language.
class StretchSteps final : public LoopSteps {
 public:
  std::optional<std::uint64_t> cut;  // offered while it lies inside the open segment
  int votes = 0;

  std::optional<std::uint64_t> shared_cut(const CutStretch& segment) override {
    if (cut && *cut > segment.start && *cut < segment.start + segment.length) return cut;
    return std::nullopt;
  }
  HeardLanguage heard_language_vote(LanguageWatch& watch, asr::Recognizer& recognizer,
                                    std::span<const float> samples) override {
    ++votes;
    HeardLanguage heard = LoopSteps::heard_language_vote(watch, recognizer, samples);
    heard.notice = Notice{Notice::LanguageDetected{.language = heard.language}};
    return heard;
  }
};

}  // namespace tavro::engine::testing
