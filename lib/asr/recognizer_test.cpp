// The interface's defaults, the shared text functions and the error's display forms.
#include "asr/recognizer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

// A recognizer that supplies only what the interface requires, and records what reaches it.
class Minimal final : public Recognizer {
 public:
  std::string describe() const override { return "Minimal"; }
  AsrResult<Transcript> transcribe(std::span<const float> samples) override {
    // Copies the samples, since the span only borrows the caller's buffer, and does so before the
    // failure check, so a call that fails is recorded too.
    seen.emplace_back(samples.begin(), samples.end());
    if (failure) return std::unexpected(*failure);
    return Transcript{.words = {{.text = " hi", .start = 0.5f, .confidence = -0.25f}}};
  }

  std::vector<std::vector<float>> seen;
  // While set, each transcribe call returns this error; empty means the fixed one-word transcript.
  std::optional<AsrError> failure;
};

TEST(RecognizerDefaults, AnswerWhatTheInterfaceDocuments) {
  Minimal r;
  EXPECT_EQ(r.speed(), DeviceSpeed::RealTime);
  EXPECT_FALSE(r.has_context());
  EXPECT_FALSE(r.is_streaming());
  EXPECT_FALSE(r.in_process());
  EXPECT_EQ(r.heard_language(), std::nullopt);
  EXPECT_EQ(r.cut_point(0, 16000, true), std::nullopt);
  const std::vector<float> samples(800, 0.1f);
  // Two layers: the dereference opens the result, which must hold a value, and what is compared is
  // the optional inside it. No language is a success here, not an error.
  EXPECT_EQ(*r.detect_language(samples), std::nullopt);
  const std::vector<std::string> codes = {"en", "ko"};
  EXPECT_EQ(*r.detect_language_among(samples, codes), std::nullopt);
  r.set_terms(codes);
  r.set_previous("en", "Hello.");
  r.stream_push(0, samples);
  r.advance_to(16000);
  r.clear();
  EXPECT_TRUE(r.seen.empty());  // none of the hooks transcribed anything
}

TEST(RecognizerDefaults, WarmUpTranscribesOneSecondOfSilenceAndDropsTheWords) {
  Minimal r;
  ASSERT_TRUE(r.warm_up());
  ASSERT_EQ(r.seen.size(), 1u);
  // One second at 16,000 Hz. The check needs both the length and the zeros to match.
  EXPECT_EQ(r.seen[0], std::vector<float>(16000, 0.0f));

  // Set on the same recognizer after a successful warm-up, so the second call shows that the error
  // of transcribe comes back unchanged.
  r.failure = AsrError::inference("no memory");
  auto failed = r.warm_up();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), AsrError::inference("no memory"));
}

TEST(RecognizerDefaults, TranscribeStretchIsTranscribeWhateverTheOffsetAndFlag) {
  Minimal r;
  const std::vector<float> samples(320, 0.25f);
  // The reference result, taken before the loop; its word starts at 0.5 s. An offset added to the
  // word times would make the comparison below fail.
  const auto plain = r.transcribe(samples);
  for (const bool partial : {true, false}) {
    const auto stretch = r.transcribe_stretch(123456789, samples, partial);
    ASSERT_TRUE(stretch);
    EXPECT_EQ(*stretch, *plain);
  }
  // Minimal gives the same words for any input, so equal transcripts don't prove that the samples
  // were passed on. The last recorded call does.
  EXPECT_EQ(r.seen.back(), samples);
}

TEST(RecognizerDefaults, SetLanguageFailsWithTheModelError) {
  Minimal r;
  auto set = r.set_language("ja");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().kind, AsrError::Kind::Model);
  // The prefix "unexpected model: " comes from display(); the error's own text is "cannot switch
  // to ja".
  EXPECT_EQ(set.error().display(), "unexpected model: cannot switch to ja");
}

TEST(AsrErrorDisplay, EachKindHasItsForm) {
  EXPECT_EQ(AsrError::read("/m/vocab.txt", "the file does not exist").display(),
            "cannot read /m/vocab.txt: the file does not exist");
  EXPECT_EQ(AsrError::model("vocab.txt has no <blk> token").display(),
            "unexpected model: vocab.txt has no <blk> token");
  EXPECT_EQ(AsrError::inference("bad shape").display(), "inference failed: bad shape");
  EXPECT_EQ(AsrError::message("the speech server did not start").display(), "the speech server did not start");
  // The conversion keeps the displayed text, prefix included, as the message.
  const Error as_error = to_error(AsrError::model("x"));
  EXPECT_EQ(as_error.kind, ErrorKind::InvalidInput);
  EXPECT_EQ(as_error.message, "unexpected model: x");
}

TEST(IsCjkLanguage, LooksAtThePrimarySubtagOnly) {
  struct Case {
    const char* tag;
    bool cjk;
  };
  // The whole subtag is compared, so "jav" is not taken for "ja"; "-ko" has an empty subtag before
  // its separator.
  const Case cases[] = {{"zh-Hant", true}, {"YUE", true}, {"ko_KR", true}, {"ja", true},   {"ko", true},
                        {"jav", false},    {"en", false}, {"", false},     {"-ko", false}, {"es-419", false}};
  for (const auto& c : cases) EXPECT_EQ(is_cjk_language(c.tag), c.cjk) << c.tag;
}

TEST(TrimNonAlphanumeric, KeepsTheRangeBetweenTheFirstAndLastLetterOrDigit) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  // "½" stays because it belongs to a number category, while "…" goes. The last literal is split
  // in two because a hex escape takes in every hex digit after it: "\xffab" would be read as one
  // escape.
  const Case cases[] = {
      {"¿Qué?", "Qué"},
      {"...!", ""},
      {"3 kg.", "3 kg"},
      {"  ", ""},
      {"", ""},
      {"「東京」", "東京"},
      {"(안녕하세요!)", "안녕하세요"},
      {"½ cup…", "½ cup"},
      {"\xff"
       "ab\xfe",
       "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_non_alphanumeric(c.text), c.trimmed) << c.text;
  const std::string text = "--word--";
  EXPECT_EQ(trim_non_alphanumeric(text).data(), text.data() + 2);  // a view, not a copy
}

TEST(LanguageBase, TakesThePrimarySubtagInLowerCase) {
  // Either separator ends the subtag, whichever comes first: "zh_Hant-TW" is cut at the "_".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"en-US", "en"}, {"zh_Hant", "zh"}, {"zh_Hant-TW", "zh"}, {"KO", "ko"}, {"", ""}, {"-ko", ""}, {"ja", "ja"}};
  for (const auto& [tag, base] : cases) EXPECT_EQ(language_base(tag), base) << tag;
}

}  // namespace
}  // namespace tavro::asr
