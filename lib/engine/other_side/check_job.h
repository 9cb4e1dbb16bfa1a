// One job of the other side's check and the runner that carries it out: identify the language of a stretch
// with the check model and, when it is one of the other side's languages, transcribe the stretch in it. The
// check thread "reverse-check" runs every job with the model it was handed; the listening thread runs one
// itself when that thread is missing.
//
//   CheckJobRun run = check_job_run(*model, samples, {"ko"}, CheckPayload::Single{.current = "ko", .threshold = 0.8f});
//   if (run.language) use(std::get<CheckResult::Heard>(run.results[0].value));
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "asr/recognizer.h"
#include "base/clock.h"

namespace tavro::engine {

// CheckAnswer: whether a stretch is the other side speaking. NoCheck: no check ran or its result is not in
// yet; the session loop treats it as undecided.
struct CheckAnswer {
  enum class Kind : std::uint8_t { OtherSide, NotOtherSide, NoCheck };
  Kind kind = Kind::NoCheck;
  std::string language;  // OtherSide: the language heard, one of the other side's codes

  static CheckAnswer other_side(std::string language) { return {Kind::OtherSide, std::move(language)}; }
  static CheckAnswer not_other_side() { return {Kind::NotOtherSide, {}}; }
  static CheckAnswer no_check() { return {Kind::NoCheck, {}}; }
  friend bool operator==(const CheckAnswer&, const CheckAnswer&) = default;
};

// LineSpan: the start and end sample of one line inside a joined stretch.
using LineSpan = std::pair<std::uint64_t, std::uint64_t>;

// CheckPayload: what a job asks beyond language identification. `current` is the model's language.
struct CheckPayload {
  struct Plain {};  // identify only
  struct Single {   // identify, then transcribe in the language found
    std::string current;
    float threshold = 0.8f;
  };
  struct Spans {  // held lines joined into one stretch
    std::vector<LineSpan> spans;
    std::string current;
    float threshold = 0.8f;
  };
  struct Probe {  // the live probe of an utterance
    std::string current;
  };
  struct Named {  // a cloud sentence whose language the cloud named
    std::string named;
    std::string current;
  };
  std::variant<Plain, Single, Spans, Probe, Named> value;
};

// CheckResult: the result for one stretch.
struct CheckResult {
  struct Failed {  // the recogniser failed transcribing in `language`
    asr::AsrError error;
    std::string language;
  };
  struct NoLanguage {  // no listed language matched
    std::optional<asr::LanguageGuess> guess;
  };
  struct Heard {  // the transcription in the language found
    asr::Transcript transcript;
    std::string language;
    bool joined = false;  // one transcription of several joined lines
  };
  std::variant<Failed, NoLanguage, Heard> value;
};

// CheckJob: one message to the check thread; the model travels with it.
struct CheckJob {
  std::vector<float> samples;
  std::vector<std::string> languages;  // the other side's languages
  CheckPayload payload;
  std::unique_ptr<asr::Recognizer> model;
};

// CheckReply: the check thread's answer to one job; the model comes back with it.
struct CheckReply {
  base::Duration took{};
  std::unique_ptr<asr::Recognizer> model;
  std::optional<std::string> language;  // one of the listed codes
  std::vector<CheckResult> results;
};

// CheckJobRun: what running a job gives.
struct CheckJobRun {
  std::optional<std::string> language;
  std::vector<CheckResult> results;
};

// identify_at: the first of `languages`, in order, that the model's guess for `samples` matches at
// `threshold`; none on an error or no guess. The guess itself comes back in `guess`.
std::optional<std::string> identify_at(asr::Recognizer& model, std::span<const float> samples,
                                       std::span<const std::string> languages, float threshold,
                                       std::optional<asr::LanguageGuess>* guess = nullptr);

// identify_twice: the language of the last 3 s and, for longer stretches, of the whole stretch too, at 0.8;
// counts only when both give the same code.
std::optional<std::string> identify_twice(asr::Recognizer& model, std::span<const float> samples,
                                          std::span<const std::string> languages, float threshold = 0.8f);

// check_job_run: runs one job: Plain identifies twice; Probe identifies twice and transcribes in the language
// found (NoLanguage when none is); Single identifies at its threshold and transcribes; Spans identifies the joined
// stretch at its threshold (at least 0.8) and transcribes it whole, or checks each span when that gives no words; Named
// transcribes in the named language without identifying.
CheckJobRun check_job_run(asr::Recognizer& model, std::span<const float> samples,
                          std::span<const std::string> languages, const CheckPayload& payload);

// check_each_span: a Single check of every span, one result each; the language found is the first any
// span found.
CheckJobRun check_each_span(asr::Recognizer& model, std::span<const float> samples,
                            std::span<const std::string> languages, std::span<const LineSpan> spans,
                            std::string_view current, float threshold);

// transcribe_in: switches the model to `language` when it differs from `current`, transcribes, and switches
// back; a failure to switch is the result.
asr::AsrResult<asr::Transcript> transcribe_in(asr::Recognizer& model, std::string_view current,
                                              std::string_view language, std::span<const float> samples);

}  // namespace tavro::engine
