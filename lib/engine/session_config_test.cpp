/*
 * Checks the values that start-up derives from a SessionConfig: the clone, the recognizer kind,
 * the pipeline, the caption glossary, the language pack and the pace state. Each test builds a
 * default configuration, sets the few fields that matter and compares what the derivation returns,
 * so the field defaults are part of what is checked. Several tests change one configuration step
 * by step, and there the order of the assignments decides which field explains a result.
 */
#include "engine/session_config.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/services/pace_state.h"
#include "engine/startup/pipeline.h"
#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

TEST(SessionConfig, ACloneCopiesTextsAndSharesHandles) {
  SessionConfig config;
  config.glossary_primary = "GPU (그래픽 처리 장치)";
  config.jargon = {{.term = "LGTM", .aliases = {"lgtm"}, .renderings = {"looks good to me"}}};
  // SystemRecognizer has a default body for each of its virtuals, so the base class itself can
  // stand in as a handle.
  config.system_recognizer = std::make_shared<SystemRecognizer>();
  config.handover = std::make_shared<HandoverSlot>();
  config.mic_share = std::make_shared<MicShare>();
  SessionConfig clone = session_config_clone(config);
  // The original changes only after the copy: if the clone shared its texts or lists, it would now
  // read "changed" and hold no jargon.
  config.glossary_primary = "changed";
  config.jargon.clear();
  EXPECT_EQ(clone.glossary_primary, "GPU (그래픽 처리 장치)");
  EXPECT_EQ(clone.jargon.size(), 1u);
  // Comparing shared pointers compares addresses, so equality here means the very same object, not
  // an equal copy.
  EXPECT_EQ(clone.system_recognizer, config.system_recognizer);
  EXPECT_EQ(clone.handover, config.handover);
  EXPECT_EQ(clone.mic_share, config.mic_share);
}

TEST(SessionConfig, TheLanguageDecidesTheRecognizerWhenAskedTo) {
  const std::vector<std::pair<std::string, asr::RecognizerKind>> cases = {
      {"ko", asr::RecognizerKind::Whisper},      {"ja", asr::RecognizerKind::Whisper},
      {"zh-Hant", asr::RecognizerKind::Whisper}, {"yue", asr::RecognizerKind::Whisper},
      {"en", asr::RecognizerKind::Parakeet},     {"es", asr::RecognizerKind::Parakeet},
  };
  for (const auto& [language, kind] : cases) {
    // A fresh configuration leaves recognizer_kind at kRecognizerByLanguage, so the source code
    // alone decides; "zh-Hant" shows that a script subtag does not hide Chinese.
    SessionConfig config;
    config.pack.source = language;
    EXPECT_EQ(effective_recognizer_kind(config), kind) << language;
  }
  SessionConfig chosen;
  chosen.pack.source = "ko";
  chosen.recognizer_kind = 3;
  EXPECT_EQ(effective_recognizer_kind(chosen), asr::RecognizerKind::Nemotron);
}

TEST(SessionShape, ThePipelineAndTheNotesAtStart) {
  SessionConfig config;
  EXPECT_EQ(pipeline_for(config), Pipeline::Translation);
  EXPECT_FALSE(takes_notes_at_start(config));
  config.notes = true;
  // Asking for notes is not enough in the translation pipeline; the same configuration takes them
  // at start once the system recognizer below switches it to captions.
  EXPECT_FALSE(takes_notes_at_start(config));

  config.system_recognizer = std::make_shared<SystemRecognizer>();
  EXPECT_EQ(pipeline_for(config), Pipeline::Captions);
  EXPECT_TRUE(takes_notes_at_start(config));

  SessionConfig same;
  same.translation_off = true;
  EXPECT_EQ(pipeline_for(same), Pipeline::Captions);
  EXPECT_FALSE(takes_notes_at_start(same));
  // With translation off, this flag alone brings the notes: `notes` is still false in this
  // configuration.
  same.same_language_notes = true;
  EXPECT_TRUE(takes_notes_at_start(same));
}

TEST(SessionShape, KoreanIsReadFromThePrimarySubtag) {
  EXPECT_TRUE(is_korean("ko"));
  EXPECT_TRUE(is_korean("KO-kr"));
  EXPECT_TRUE(is_korean("ko_KR"));
  // The whole primary subtag must match, in either case and before "-" or "_"; "kok" merely begins
  // with the same two letters.
  EXPECT_FALSE(is_korean("kok"));
  EXPECT_FALSE(is_korean("en"));
  EXPECT_FALSE(is_korean(""));
}

TEST(SessionShape, TheCaptionGlossaryIsBuiltFromTheConfiguration) {
  SessionConfig config;
  config.pack.source = "ko";
  config.glossary_primary = "Minsu (민수)";
  translate::Glossary glossary = caption_glossary(config);
  EXPECT_TRUE(glossary.korean_source);
  const translate::GlossaryHints hints = translate::glossary_apply(glossary, "", "Minsu said hello");
  EXPECT_FALSE(hints.lines.empty());
}

TEST(SessionShape, TheChosenPacksJoinTheNamePacksInTheGlossary) {
  SessionConfig config;
  config.session_names = {{.id = "people", .entries = {{.source = "Minsu", .target = "민수"}}}};
  config.chosen_packs = {{.id = "finance", .entries = {{.source = "EBITDA", .target = "상각 전 영업이익"}}}};
  std::vector<std::string> ids;
  // Name packs come before chosen packs, so the ids are compared in order.
  for (const translate::GlossaryPack& pack : packs_in_use(config)) ids.push_back(pack.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"people", "finance"}));
  const translate::GlossaryHints hints =
      translate::glossary_apply(caption_glossary(config), "", "Minsu asked about EBITDA");
  // One hint line for each pack's term: a glossary built from only one of the two lists would give
  // a single line.
  ASSERT_EQ(hints.lines.size(), 2u);
}

TEST(SessionShape, ThePackIsKeptWhenTheTableLacksIt) {
  testing::FakeTranslationModels table(std::make_shared<testing::Journal>());
  table.packs = {{.source = "ko", .target = "en"}};
  EXPECT_EQ(refreshed_pack({.source = "ko", .target = "en"}, table), (LanguagePair{.source = "ko", .target = "en"}));
  // The table has no "tl" to "en" pair, so the configured pair must come back as it was, not empty
  // or replaced.
  EXPECT_EQ(refreshed_pack({.source = "tl", .target = "en"}, table), (LanguagePair{.source = "tl", .target = "en"}));
}

TEST(PaceState, StartValuesComeFromTheConfiguration) {
  SessionConfig config;
  config.translation_pacing = std::chrono::milliseconds(700);
  config.drafting_flag = true;
  config.notes = true;
  PaceState pace = pace_state_for(config);
  EXPECT_EQ(pace.draft_interval, std::chrono::milliseconds(700));
  // The configuration sets none of these limits. Each "behind" limit lies above its "renewal"
  // counterpart: 3 lines against 2, 5 s against 3 s, 10 s against 8 s.
  EXPECT_EQ(pace.behind_lines, 3u);
  EXPECT_EQ(pace.renewal_lines, 2u);
  EXPECT_EQ(pace.behind_line_age, std::chrono::seconds(5));
  EXPECT_EQ(pace.behind_translation_age, std::chrono::seconds(10));
  EXPECT_EQ(pace.renewal_line_age, std::chrono::seconds(3));
  EXPECT_EQ(pace.renewal_translation_age, std::chrono::seconds(8));
  EXPECT_EQ(pace.backoff_base, std::chrono::seconds(45));
  EXPECT_EQ(pace.lag_limit, std::chrono::seconds(15));
  EXPECT_FALSE(pace.drafts_off_at);
  EXPECT_FALSE(pace.ready_at);
  EXPECT_EQ(pace.drafts_off_count, 0u);
  EXPECT_TRUE(pace.drafting);
  EXPECT_TRUE(pace.notes);
  EXPECT_TRUE(pace.live_extras);
  EXPECT_FALSE(pace.speed_notice_due);
  EXPECT_FALSE(pace.behind_seen || pace.behind || pace.behind_notice_sent);
  EXPECT_FALSE(pace.clause_pass_off);

  config.draft_flag = 1;
  EXPECT_TRUE(pace_state_for(config).clause_pass_off);
  // Back to 0 first, so that the recognizer kind is the only remaining cause of the clause pass
  // being off.
  config.draft_flag = 0;
  config.recognizer_kind = 2;  // the system recognizer
  EXPECT_TRUE(pace_state_for(config).clause_pass_off);
}

}  // namespace
}  // namespace tavro::engine
