// The translation worker's turn loop itself: commands handled in arrival order (packs heard in a line, a swap
// of the languages), and how a session winds down, with or without the end of recognition. The loop's jobs
// have tests of their own beside it: turn_loop_lines_test.cpp, turn_loop_drafts_test.cpp,
// turn_loop_engine_test.cpp and turn_loop_requests_test.cpp.
#include "engine/translation/translation_turns.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/turn_loop_fixture.h"
#include "engine/translation/offered_terms.h"

namespace tavro::engine {
namespace {

using std::chrono::seconds;
using testing::finished;
using testing::kSentence;
using testing::TranslationWorkerTest;
using translate::testing::reply;

TEST_F(TranslationWorkerTest, APackOnOfferIsTurnedOnByTheLineThatHearsItOnce) {
  const translate::GlossaryPack places{
      .id = "places", .entries = {{.source = "Seoul"}, {.source = "Busan"}, {.source = "Jeju Island"}}};
  start();
  send(Command::GlossaryFiles{.packs = {places}});
  send(Command::Line{finished(1, "We flew from Seoul to Busan and then Jeju Island.")});
  send(Command::Line{finished(2, "Seoul Busan Jeju Island again.")});
  hand_translator();
  std::vector<Event> seen = until<Event::Line>();
  std::vector<Event> second = until<Event::Line>();
  seen.insert(seen.end(), second.begin(), second.end());
  std::vector<std::string> packs_on;
  for (const Event::Notice& notice : only<Event::Notice>(seen)) {
    if (const auto* on = std::get_if<Notice::PackOn>(&notice.notice.value)) packs_on.push_back(on->id);
  }
  EXPECT_THAT(packs_on, ::testing::ElementsAre("places"));
  EXPECT_THAT(line_requests().front()[0].text, ::testing::HasSubstr("Jeju Island"));  // its names reach the prompt
}

TEST_F(TranslationWorkerTest, TheSessionsOwnTermsDoNotCountTowardsAPackOnOffer) {
  const translate::GlossaryPack places{
      .id = "places", .entries = {{.source = "Seoul"}, {.source = "Busan"}, {.source = "Jeju Island"}}};
  start();
  send(Command::GlossaryText{.text = "Seoul (서울)"});
  send(Command::SecondGlossaryText{.text = "Busan"});
  send(Command::GlossaryFiles{.packs = {places}});
  send(Command::Line{finished(1, "We flew from Seoul to Busan and then Jeju Island.")});
  hand_translator();
  const std::vector<Event> seen = until<Event::Line>();
  for (const Event::Notice& notice : only<Event::Notice>(seen)) {
    EXPECT_FALSE(std::holds_alternative<Notice::PackOn>(notice.notice.value)) << "only Jeju Island was the pack's";
  }
}

TEST_F(TranslationWorkerTest, ThePacksInUseAreSearchedFromTheStartAndNotTurnedOnAgain) {
  const translate::GlossaryPack places{
      .id = "places", .entries = {{.source = "Seoul"}, {.source = "Busan"}, {.source = "Jeju Island"}}};
  packs_in_use = {places};
  start();
  send(Command::GlossaryFiles{.packs = {places}});
  send(Command::Line{finished(1, "We flew from Seoul to Busan and then Jeju Island.")});
  hand_translator();
  const std::vector<Event> seen = until<Event::Line>();
  for (const Event::Notice& notice : only<Event::Notice>(seen)) {
    EXPECT_FALSE(std::holds_alternative<Notice::PackOn>(notice.notice.value)) << "the pack is on already";
  }
  EXPECT_THAT(line_requests().front()[0].text, ::testing::HasSubstr("Jeju Island"));
}

TEST_F(TranslationWorkerTest, TheMeetingsMaterialAndTheScreensTermsReachThePrompt) {
  start();
  send(Command::Material{.terms = {{.source = "Halla", .target = "한라"}}});
  hand_translator();
  send(Command::SlideTerms{.terms = {{.source = "Jeju Island", .target = "제주도"}}});
  send(Command::Line{finished(1, "The Halla team flies to Jeju Island.")});
  (void)until<Event::Line>();
  ASSERT_FALSE(line_requests().empty());
  const std::string prompt = line_requests().front()[0].text;
  EXPECT_THAT(prompt, ::testing::HasSubstr("Halla (한라)")) << "the material, given before the translator came";
  EXPECT_THAT(prompt, ::testing::HasSubstr("Jeju Island (제주도)")) << "the screen's terms, given after";
}

TEST(EntriesNotIn, DropsOnlyTheEntriesWhoseSourceIsAlreadyThere) {
  using translate::GlossaryEntry;
  const std::vector<GlossaryEntry> existing = {{.source = "Seoul", .target = "서울"}};
  const auto kept = entries_not_in(
      {{.source = "Jeju"}, {.source = "Seoul"}, {.source = "seoul"}, {.source = "Jeju", .target = "제주"}}, existing);
  std::vector<std::string> sources;
  for (const GlossaryEntry& entry : kept) sources.push_back(entry.source + "|" + entry.target);
  EXPECT_THAT(sources, ::testing::ElementsAre("Jeju|", "seoul|", "Jeju|제주")) << "byte for byte, twins kept";
}

TEST_F(TranslationWorkerTest, ALineAfterRecognitionEndedIsDiscardedAndTheSessionWindsDown) {
  hand_translator();
  send(Command::Finish{});
  send(Command::RecognitionEnded{});
  send(Command::Line{finished(5, "Too late.")});
  start();  // all four are handled in the first turn, the wind-down comes after them
  const std::vector<Event> seen = until<Event::FinalNotes>();
  EXPECT_THAT(only<Event::Discard>(seen), ::testing::ElementsAre(Event::Discard{.id = 5}));
  EXPECT_TRUE(only<Event::Line>(seen).empty());
  EXPECT_TRUE(line_requests().empty());
}

// Swapped languages: the translator follows the new pair, also when the swap came before the translator.
class LanguagesSwap : public TranslationWorkerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LanguagesSwap, TheNextLineIsTranslatedInTheNewPair) {
  replies({reply({kSentence + "회의를 시작할게요."}, {"Let's start the meeting."})});
  const bool before_translator = GetParam();
  auto swap = [&] {
    auto pair = std::make_unique<LanguagePair>(LanguagePair{.source = "ko", .target = "en"});
    send(Command::LanguagesSwapped{.pack = std::move(pair)});
  };
  if (before_translator) swap();
  hand_translator();
  if (!before_translator) swap();
  send(Command::Line{finished(3, "회의를 시작할게요.")});
  start();
  const auto lines = only<Event::Line>(until<Event::Line>());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].lang, "ko-en");
  EXPECT_EQ(lines[0].target, "Let's start the meeting.");
}

INSTANTIATE_TEST_SUITE_P(TranslationWorker, LanguagesSwap, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "BeforeTheTranslator" : "WithTheTranslator");
                         });

// Finishing without the end of recognition: the worker waits the grace (longer after ExtendFinish), then
// winds down; both without a translator.
struct GraceCase {
  bool extend;
  std::chrono::seconds grace;
};

void PrintTo(const GraceCase& c, std::ostream* os) { *os << (c.extend ? "after ExtendFinish" : "plain"); }

class FinishGrace : public TranslationWorkerTest, public ::testing::WithParamInterface<GraceCase> {};

TEST_P(FinishGrace, TheFinalNotesComeOnlyOnceTheGraceHasPassed) {
  if (GetParam().extend) send(Command::ExtendFinish{});
  send(Command::Finish{});
  send(Command::Finish{});  // a second Finish keeps the first instant
  start(clock);
  clock.await_waiters(1);
  clock.advance(GetParam().grace - seconds(1));
  clock.await_waiters(1);
  EXPECT_FALSE(events.try_recv().has_value());
  clock.advance(seconds(1));
  const std::vector<Event> seen = until<Event::FinalNotes>();
  EXPECT_EQ(seen.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(TranslationWorker, FinishGrace,
                         ::testing::Values(GraceCase{false, seconds(8)}, GraceCase{true, seconds(20)}),
                         [](const ::testing::TestParamInfo<GraceCase>& info) {
                           return std::string(info.param.extend ? "AfterExtendFinish" : "Plain");
                         });

}  // namespace
}  // namespace tavro::engine
