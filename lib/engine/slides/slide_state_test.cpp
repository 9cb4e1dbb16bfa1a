// The slide state over the fake llama-server: what is due when, how one line is translated and judged, and
// the payloads that are sent.
#include "engine/slides/slide_state.h"

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using std::chrono::milliseconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using translate::testing::reply;

// The text the tests expect before the line in a request; the scripted replies are matched with
// it.
const std::string kSentence = "Sentence to translate: ";

class SlideStateTest : public translate::testing::TranslatorTest {
 protected:
  // Makes a single call at the manual clock's present time; `stop` fixes what the stop test
  // answers throughout that call.
  SlideOutcome translate_one(bool stop = false) {
    return slides_translate(state, translator, clock.now(), [stop] { return stop; });
  }

  // Scripts status 500 for the plain and the streamed chat, so whichever way a request goes it
  // fails.
  void fail_every_request() {
    folder.script({{"chat", {{"status", 500}, {"body", "broken"}}}, {"stream", {{"status", 500}}}});
  }

  translate::Translator translator = make("en-ko");
  SlideState state;
};

// Follows two lines from the first payload to the complete one, then shows the same text in
// another order. The "--" line and the empty one never reach the payload, and the spaces and line
// break around the first answer are trimmed.
TEST_F(SlideStateTest, EachLineIsTranslatedOnceAndEveryChangeIsSentOnce) {
  replies({reply({kSentence + "Quarterly plan"}, {" 분기 계획 \n"}), reply({kSentence + "Hiring"}, {"채용"})});
  EXPECT_FALSE(slide_event_payload(state, translator).has_value()) << "no slide yet";
  EXPECT_FALSE(slide_due(state, clock.now(), false));

  slide_set_text(state, "Quarterly plan\n\nHiring\n--");
  std::optional<Event::Slide> first = slide_event_payload(state, translator);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, (Event::Slide{.language = "ko",
                                  .from = "en",
                                  .lines = {{.text = "Quarterly plan"}, {.text = "Hiring"}},
                                  .complete = false}));
  EXPECT_FALSE(slide_event_payload(state, translator).has_value()) << "nothing changed";

  ASSERT_TRUE(slide_due(state, clock.now(), false));
  EXPECT_EQ(translate_one(), SlideOutcome::Done);
  EXPECT_EQ(translate_one(), SlideOutcome::Done);
  EXPECT_FALSE(slide_due(state, clock.now(), false));
  EXPECT_EQ(translate_one(), SlideOutcome::Done) << "nothing left to do";
  std::optional<Event::Slide> done = slide_event_payload(state, translator);
  ASSERT_TRUE(done.has_value());
  EXPECT_THAT(done->lines,
              ElementsAre(Event::SlideLine{.text = "Quarterly plan", .translation = "분기 계획", .done = true},
                          Event::SlideLine{.text = "Hiring", .translation = "채용", .done = true}));
  EXPECT_TRUE(done->complete);
  // Three calls were made but only two limits are recorded: the third call found no open line and
  // sent no request.
  EXPECT_THAT(sent_limits(), ElementsAre(kSlideTokens, kSlideTokens));
  EXPECT_EQ(sent()[0][1].text, kSentence + "Quarterly plan") << "no context";

  // The line break style and the run of spaces are normalised away, so both lines match their keys
  // in `done` and nothing is due. The payload still differs from the last one, because its lines
  // are compared in order.
  slide_set_text(state, "Hiring\r\nQuarterly   plan");  // the same lines again
  EXPECT_FALSE(slide_due(state, clock.now(), false));
  ASSERT_TRUE(slide_event_payload(state, translator).has_value()) << "their order changed";
  slide_set_text(state, "Hiring\r\nQuarterly   plan");
  EXPECT_FALSE(slide_event_payload(state, translator).has_value());
  EXPECT_EQ(sent().size(), 2u);
}

// Runs one line per case through the same state. The lines all differ, so no case finds its line
// already done by an earlier one.
TEST_F(SlideStateTest, AnAnswerIsTakenOnlyWhenItKeepsTheLinesSenseAndLanguage) {
  struct Case {
    const char* what;
    std::string line;
    std::vector<std::string> answers;
    std::optional<std::string> translation;
    // How many requests the case costs: 2 only where the first answer is in another language,
    // since blank answers and lost numbers or negations are refused without asking again.
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {"taken", "Budget review", {"예산 검토"}, "예산 검토", 1},
      {"another language, then the right one", "Team lunch", {"チームの昼食", "팀 점심"}, "팀 점심", 2},
      {"another language twice", "Office move", {"オフィスの移転", "オフィスの移転"}, std::nullopt, 2},
      {"a blank answer", "Open questions", {"  "}, std::nullopt, 1},
      {"a lost number", "Revenue grew 12 percent", {"매출이 늘었습니다"}, std::nullopt, 1},
      {"a lost negation", "We are not shipping Friday", {"금요일에 출시합니다"}, std::nullopt, 1},
  };
  nlohmann::json script = nlohmann::json::array();
  for (const Case& c : cases) script.push_back(reply({kSentence + c.line}, c.answers));
  replies(script);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The record of requests grows over all cases, so each case counts from where the last one
    // ended.
    const std::size_t before = sent().size();
    slide_set_text(state, c.line);
    EXPECT_EQ(translate_one(), SlideOutcome::Done);
    ASSERT_TRUE(state.done.contains(c.line));
    EXPECT_EQ(state.done.at(c.line), c.translation);
    const auto requests = sent();
    ASSERT_EQ(requests.size(), before + c.requests);
    // The retry changes the first message only: the pack's note is appended to it after an empty
    // line.
    if (c.requests == 2) {
      EXPECT_THAT(requests.back()[0].text, ::testing::EndsWith("\n\n" + std::string(translator.pack.retry_note)));
    }
  }
}

// Checks the stopped pause at its edge. At 2999 ms the line is due only with the pause lifted; at
// 3000 ms it is due either way, because the pause holds only while `now` is before its end.
TEST_F(SlideStateTest, AStoppedLineWaitsThreeSecondsUnlessTheWorkerLiftsThePause) {
  replies({reply({kSentence + "Agenda"}, {"안건"})});
  slide_set_text(state, "Agenda");
  EXPECT_EQ(translate_one(/*stop=*/true), SlideOutcome::Stopped);
  // The stop test is true from the start, so the request ends before anything reaches the server,
  // and the line stays open for a later try.
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(state.done.contains("Agenda"));
  clock.advance(kSlideStoppedPause - milliseconds(1));
  EXPECT_FALSE(slide_due(state, clock.now(), false));
  EXPECT_TRUE(slide_due(state, clock.now(), true));
  clock.advance(milliseconds(1));
  EXPECT_TRUE(slide_due(state, clock.now(), false));
  EXPECT_EQ(translate_one(), SlideOutcome::Done);
  EXPECT_EQ(state.done.at("Agenda"), "안건");
}

// Two failures, 15 seconds apart, give up the first line. The second line is never asked for,
// since each call takes the first open line and "Agenda" stays that until its second failure.
TEST_F(SlideStateTest, AFailedLineWaitsFifteenSecondsAndIsGivenUpAtItsSecondFailure) {
  fail_every_request();
  slide_set_text(state, "Agenda\nBudget");
  EXPECT_EQ(translate_one(), SlideOutcome::Failed);
  EXPECT_FALSE(state.done.contains("Agenda"));
  clock.advance(kSlideFailedPause - milliseconds(1));
  // Lifting is asked for here and still has no effect, because the failure pause is tested without
  // regard to it.
  EXPECT_FALSE(slide_due(state, clock.now(), true)) << "the worker lifts only the stopped pause";
  clock.advance(milliseconds(1));
  ASSERT_TRUE(slide_due(state, clock.now(), false));
  EXPECT_EQ(translate_one(), SlideOutcome::Failed);
  ASSERT_TRUE(state.done.contains("Agenda"));
  EXPECT_EQ(state.done.at("Agenda"), std::nullopt);

  std::optional<Event::Slide> payload = slide_event_payload(state, translator);
  ASSERT_TRUE(payload.has_value());
  // A line given up is marked done without a translation; the untouched line keeps the payload
  // incomplete.
  EXPECT_THAT(payload->lines,
              ElementsAre(Event::SlideLine{.text = "Agenda", .done = true}, Event::SlideLine{.text = "Budget"}));
  EXPECT_FALSE(payload->complete);
}

// Closing changes nothing but `complete`, which is enough to make the payload differ and be sent
// again. A text set afterwards is still listed, as complete and untranslated, while no line
// becomes due.
TEST_F(SlideStateTest, AClosedStateTranslatesNothingMoreAndSaysTheSlideIsComplete) {
  slide_set_text(state, "Agenda\nBudget");
  ASSERT_TRUE(slide_event_payload(state, translator).has_value());
  state.closed = true;
  std::optional<Event::Slide> last = slide_event_payload(state, translator);
  ASSERT_TRUE(last.has_value());
  EXPECT_TRUE(last->complete);
  EXPECT_EQ(last->lines.size(), 2u);

  slide_set_text(state, "Hiring");
  EXPECT_FALSE(slide_due(state, clock.now(), true));
  std::optional<Event::Slide> listed = slide_event_payload(state, translator);
  ASSERT_TRUE(listed.has_value());
  EXPECT_THAT(listed->lines, ElementsAre(Event::SlideLine{.text = "Hiring"}));
  EXPECT_TRUE(listed->complete);
  EXPECT_TRUE(sent().empty());
}

TEST_F(SlideStateTest, ASlideWithoutUsableLinesIsCompleteWithNoLine) {
  // None of these three lines is usable, so `items` stays empty although the state is active.
  slide_set_text(state, "1.\n--\n42");
  EXPECT_FALSE(slide_due(state, clock.now(), true));
  std::optional<Event::Slide> payload = slide_event_payload(state, translator);
  ASSERT_TRUE(payload.has_value());
  EXPECT_THAT(payload->lines, IsEmpty());
  EXPECT_TRUE(payload->complete);
}

// Tests the pruning on both sides of the limit, with a bare state, as setting a text needs neither
// translator nor clock.
TEST(SlideStateMemory, TranslationsOfEarlierSlidesGoOnceThereAreTooMany) {
  SlideState state;
  slide_set_text(state, "Agenda\nBudget");
  // These 400 entries and "Agenda" make 401, one over the limit, so the next slide text drops
  // every entry that is not on screen.
  for (std::size_t i = 0; i < kSlideDoneLimit; ++i) state.done["Earlier line " + std::to_string(i)] = "앞";
  state.done["Agenda"] = "안건";
  // Failure counts are pruned at every slide text, whatever the size of `done`: "Gone" goes
  // because it is not shown, "Budget" stays because it is.
  state.failures["Gone"] = 1;
  state.failures["Budget"] = 1;
  slide_set_text(state, "Agenda\nBudget");
  EXPECT_EQ(state.done.size(), 1u);
  EXPECT_TRUE(state.done.contains("Agenda"));
  EXPECT_EQ(state.failures.size(), 1u);
  EXPECT_TRUE(state.failures.contains("Budget"));

  // 399 entries and the remaining "Agenda" make exactly 400. The limit must be exceeded before
  // anything goes, so even "Agenda", no longer shown, is kept.
  for (std::size_t i = 0; i < kSlideDoneLimit - 1; ++i) state.done["Earlier line " + std::to_string(i)] = "앞";
  slide_set_text(state, "Hiring");
  EXPECT_EQ(state.done.size(), kSlideDoneLimit) << "kept up to the limit";
}

}  // namespace
}  // namespace tavro::engine
