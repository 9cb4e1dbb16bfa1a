/*
 * Checks how a line that was already shown gets translated again, by a stronger model or after its
 * heard language is corrected. The fixture remembers three lines in shared state, and the tests
 * then name lines by id, on a started thread or on the calling one. Outcomes arrive on one event
 * tap, as a Line with the new target or a NotRetranslated with its reason, and are read in the
 * order they were sent. The fake cloud's calls and the device's sent requests then show which
 * model was asked.
 */
#include "engine/rework/session_retranslation.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/models/loaded_translator.h"
#include "engine/testing/fake_services.h"
#include "engine/threads/thread_names.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using translate::testing::FakeCloud;
using translate::testing::reply;

// The ids the fixture remembers. Tests use 99 for a line nobody remembered, so it must stay free.
constexpr std::uint64_t kMain = 5;
constexpr std::uint64_t kSide = 6;
constexpr std::uint64_t kSpanish = 7;

// Whole events are compared, so a reason that comes without a text must leave the error unset here
// as well.
Event::NotRetranslated refusal(std::uint64_t id, NotRetranslatedReason reason,
                               std::optional<std::string> error = std::nullopt) {
  return {.id = id, .reason = reason, .error = std::move(error)};
}

Event::NotRetranslated failed(std::uint64_t id, std::string error) {
  return refusal(id, NotRetranslatedReason::Failed, std::move(error));
}

// The digit 3 and the name Anika are there so that an answer can lose or misspell them; speaker 2
// is there to be carried over.
Event::Line shown_line() {
  return {.id = kMain,
          .source = "We ship 3 boxes to Anika on Friday.",
          .target = "금요일에 아니카에게 3상자 보내요.",
          .lang = "en-ko",
          .pair = {"en", "ko"},
          .speaker = 2};
}

// GatedCloud: answers once the test opens its gate, so that a request can be held while the session goes away.
class GatedCloud final : public translate::CloudTranslator {
 public:
  // Must stay declared before opened_: members are initialized in declaration order, and opened_
  // takes its future from this promise.
  std::promise<void> gate;

  bool through_token_source() const override { return false; }
  [[nodiscard]] translate::CloudResult generate(std::span<const translate::ChatMessage>, std::int32_t) override {
    // Holds the requesting thread until the test sets the promise; after that, further requests
    // pass at once.
    opened_.wait();
    return std::string("토요일에 아니카에게 3상자 보내요.");
  }
  [[nodiscard]] translate::CloudResult generate_stream(std::span<const translate::ChatMessage> messages,
                                                       std::int32_t max_tokens,
                                                       const translate::PieceCallback&) override {
    // No piece is handed to the callback; the caller gets the whole answer as the result.
    return generate(messages, max_tokens);
  }

 private:
  std::shared_future<void> opened_ = gate.get_future().share();
};

class SessionRetranslationTest : public translate::testing::TranslatorTest {
 protected:
  SessionRetranslationTest() {
    remember_line(shared_, shown_line());
    // Both sides of the pair are English, which makes this a side line: a plain retranslation
    // treats it as forgotten, while a heard language correction still finds it.
    remember_line(shared_, Event::Line{.id = kSide, .source = "Hello.", .target = "Hello.", .pair = {"en", "en"}});
    remember_line(shared_, Event::Line{.id = kSpanish,
                                       .source = "The meeting is at three.",
                                       .target = "La reunión es a las tres.",
                                       .lang = "en-es",
                                       .pair = {"en", "es"}});
  }

  // Waits because the event may come from another thread. After 30 seconds it records a failure
  // and returns an empty Event, so the caller's own check fails instead of an empty optional being
  // read.
  Event next() {
    auto event = tap_.received.recv_for(std::chrono::seconds(30));
    EXPECT_TRUE(event) << "no event";
    return event ? std::move(*event) : Event{};
  }

  // A null translator stands for a model that is still loading.
  void start(std::uint64_t id, const translate::Translator* translator) {
    start_retranslate_thread(shared_, translator, id, "Anika (아니카)", tap_.events, *threads_);
  }

  RetranslateShared shared_ = retranslate_shared_new({}, false);
  // Shared because the session object in one test takes the pointer itself, and the test still
  // reads started() after that object is gone.
  std::shared_ptr<testing::FakeThreadStarter> threads_ = std::make_shared<testing::FakeThreadStarter>();
  testing::EventTap tap_;
};

// Calls the check directly, without a thread or a model, so each answer's verdict depends on its
// text alone.
TEST_F(SessionRetranslationTest, AnAnswerIsCheckedAgainstTheShownLine) {
  const translate::LanguagePack pack = *translate::pack_by_code("en-ko");
  struct Case {
    const char* what;
    ModelAnswer answer;
    // Every row must set this, since the loop dereferences it unchecked.
    std::optional<RetranslateRefusal> refused;
  };
  // A blank answer and one in the source language are refused with the same text. The padded copy
  // of the shown line counts as Same, so white space around an answer does not make it a new
  // translation.
  const Case cases[] = {
      {"a failure", std::unexpected(std::string("translation request: HTTP 503")),
       failed_refusal("translation request: HTTP 503")},
      {"only white space", std::string(" \n "), failed_refusal(std::string(kNotInTargetText))},
      {"the source language", std::string("We ship three boxes on Friday."),
       failed_refusal(std::string(kNotInTargetText))},
      {"the shown line with white space around it", std::string("  금요일에 아니카에게 3상자 보내요.\n"),
       RetranslateRefusal{.reason = NotRetranslatedReason::Same}},
  };
  for (const Case& c : cases) {
    const CheckedLine checked = retranslate_check_answer(pack, shown_line(), c.answer, "Anika (아니카)");
    ASSERT_FALSE(checked) << c.what;
    EXPECT_EQ(checked.error(), *c.refused) << c.what;
  }

  // Set on the old line to prove that an accepted answer clears both marks.
  Event::Line old = shown_line();
  old.error = "old";
  old.untranslated = true;
  // This answer drops the 3 and writes 애니카 where the glossary has 아니카. It is still accepted: such
  // losses are reported on the line and do not refuse it.
  const CheckedLine checked =
      retranslate_check_answer(pack, old, std::string(" 금요일에 애니카한테 상자 보내요. "), "Anika (아니카)");
  ASSERT_TRUE(checked);
  const Event::Line& line = checked->line;
  EXPECT_EQ(line.target, "금요일에 애니카한테 상자 보내요.");
  EXPECT_EQ(line.via, LineVia::Retranslated);
  EXPECT_EQ(line.error, std::nullopt);
  EXPECT_FALSE(line.untranslated);
  EXPECT_EQ(line.id, kMain);
  EXPECT_EQ(line.speaker, 2u);
  EXPECT_FALSE(line.numbers.empty()) << "the lost 3 is reported";
  // Asserted, not expected, because the next check indexes the first entry.
  ASSERT_EQ(line.glossary.size(), 1u) << "the rendering of Anika is missing";
  EXPECT_EQ(line.glossary[0].name, "Anika");
}

TEST_F(SessionRetranslationTest, ARetranslateThatNeedsNoModelIsRefusedAtOnce) {
  translate::Translator alone = make("en-ko");
  start(kSide, &alone);
  EXPECT_EQ(next(), Event{refusal(kSide, NotRetranslatedReason::Forgotten)}) << "side lines are not retranslated";
  start(99, &alone);
  EXPECT_EQ(next(), Event{refusal(99, NotRetranslatedReason::Forgotten)});
  start(kMain, nullptr);
  EXPECT_EQ(next(), Event{failed(kMain, "the translation model is still loading")});
  start(kMain, &alone);
  EXPECT_EQ(next(), Event{refusal(kMain, NotRetranslatedReason::NoStrongerModel)}) << "no cloud";

  // Only a translator with a cloud gets past the NoStrongerModel refusal, so this one is needed to
  // reach the thread start that is refused.
  translate::Translator clouded = make("en-ko");
  FakeCloud& cloud = with_cloud(clouded);
  threads_->refuse(std::string(kRetranslateThread));
  start(kMain, &clouded);
  const Event refused = next();
  const auto* not_retranslated = std::get_if<Event::NotRetranslated>(&refused.value);
  ASSERT_NE(not_retranslated, nullptr);
  EXPECT_EQ(not_retranslated->reason, NotRetranslatedReason::Failed);
  // The wording of the refused start is left open; the test only requires that some text reaches
  // the user.
  EXPECT_TRUE(not_retranslated->error && !not_retranslated->error->empty());
  EXPECT_TRUE(cloud.calls.empty());
  EXPECT_TRUE(sent().empty()) << "the device is never asked";
}

TEST_F(SessionRetranslationTest, ADeviceLineGoesToTheCloudOnceAndThenHasNoStrongerModel) {
  translate::Translator translator = make("en-ko");
  FakeCloud& cloud = with_cloud(translator);
  cloud.answers = {std::string(" 토요일에 아니카에게 3상자 보내요. ")};
  start(kMain, &translator);
  const Event event = next();
  const auto* line = std::get_if<Event::Line>(&event.value);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->id, kMain);
  EXPECT_EQ(line->target, "토요일에 아니카에게 3상자 보내요.");
  EXPECT_EQ(line->via, LineVia::Retranslated);
  // The calls can be read here because the event carries the cloud's answer, so the request is
  // over once next() returns.
  ASSERT_EQ(cloud.calls.size(), 1u);
  EXPECT_EQ(cloud.limits, std::vector<std::int32_t>{300});
  ASSERT_EQ(cloud.calls[0].size(), 2u);
  EXPECT_NE(cloud.calls[0][1].text.find(shown_line().source), std::string::npos);

  // The first answer was remembered in the shared state, so the same line now counts as already
  // translated by the strongest model, and the cloud's count stays at one.
  start(kMain, &translator);
  EXPECT_EQ(next(), Event{refusal(kMain, NotRetranslatedReason::NoStrongerModel)});
  EXPECT_EQ(cloud.calls.size(), 1u);
}

// The gate stays shut until the inner block has ended, so the request cannot finish while the
// session's objects still exist.
TEST_F(SessionRetranslationTest, AThreadOutlivesTheSessionThatStartedIt) {
  auto gated = std::make_shared<GatedCloud>();
  {
    auto shared = retranslate_shared_new({}, false);
    remember_line(shared, shown_line());
    translate::Translator translator = make("en-ko");
    translator.backend().cloud = gated;
    SessionRetranslation retranslation(shared, tap_.events, threads_);
    LoadedTranslator loaded(std::move(translator));
    retranslation.start_thread(kMain, &loaded, "");
  }  // the translator, the recent lines and the service are gone; the thread holds its own copies
  auto held = std::weak_ptr<GatedCloud>(gated);
  // The gate has to open before the reset, as this pointer is the test's only strong one. After
  // the reset the thread relies on its own reference to the cloud.
  gated->gate.set_value();
  gated.reset();
  const Event event = next();
  const auto* line = std::get_if<Event::Line>(&event.value);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->target, "토요일에 아니카에게 3상자 보내요.");
  EXPECT_EQ(threads_->started(), std::vector<std::string>{std::string(kRetranslateThread)});
  (void)held;
}

TEST_F(SessionRetranslationTest, LinesAreRetranslatedOnTheCallingThreadInTheirOrder) {
  replies({reply({"We ship 3 boxes"}, {"금요일에 아니카한테 3상자 보내요."}),
           reply({"The meeting is at three."}, {"La reunión será a las tres."})});
  translate::Translator translator = make("en-ko");
  // The unknown id comes first to show that a refusal does not end the run: kMain is still
  // translated after it.
  const std::uint64_t ids[] = {99, kMain};
  // Runs to its end before returning, so both events are already queued when they are read.
  retranslate_run(shared_, translator, ids, "", tap_.events);
  EXPECT_EQ(next(), Event{refusal(99, NotRetranslatedReason::Forgotten)});
  const Event event = next();
  const auto* line = std::get_if<Event::Line>(&event.value);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->target, "금요일에 아니카한테 3상자 보내요.");
  EXPECT_EQ(line->via, LineVia::Retranslated);
  EXPECT_EQ(sent_limits(), std::vector<int>{300});
  EXPECT_EQ(translator.backend().last_route.load(), translate::kRouteDevice);

  // The cloud is added only now. A line the device has retranslated can still go to the cloud,
  // unlike one the cloud has already answered.
  FakeCloud& cloud = with_cloud(translator);
  cloud.answers = {std::string("금요일에 상자 세 개를 보내요.")};
  const std::uint64_t again[] = {kMain};
  retranslate_run(shared_, translator, again, "", tap_.events);
  const Event clouded = next();
  ASSERT_NE(std::get_if<Event::Line>(&clouded.value), nullptr);
  EXPECT_EQ(std::get<Event::Line>(clouded.value).target, "금요일에 상자 세 개를 보내요.");
  EXPECT_EQ(cloud.calls.size(), 1u);
  EXPECT_EQ(translator.backend().last_route.load(), translate::kRouteCloud);
}

// No translator is passed at all; the main line comes back exactly as remembered, and the ids that
// cannot be served are refused in their place in the order.
TEST_F(SessionRetranslationTest, WhileTheTranslatorLoadsLinesAreSentAgainUnchanged) {
  const std::uint64_t ids[] = {kMain, kSide, 99};
  resend_lines_unchanged(shared_, ids, tap_.events);
  EXPECT_EQ(next(), Event{shown_line()});
  EXPECT_EQ(next(), Event{refusal(kSide, NotRetranslatedReason::Forgotten)});
  EXPECT_EQ(next(), Event{refusal(99, NotRetranslatedReason::Forgotten)});
}

TEST_F(SessionRetranslationTest, AHeardLanguageCorrectionRefusesWhatItCannotServe) {
  translate::Translator translator = make("en-ko");
  struct Case {
    const char* what;
    std::uint64_t id;
    std::string language;
    translate::Translator* translator;
    bool restarting;
    Event::NotRetranslated expected;
  };
  // Each row with a ready translator isolates one cause: kSpanish fails only for want of a pack
  // from ja into es, and the last row only because of the restarting flag. The side line answers
  // Same here, not Forgotten.
  const Case cases[] = {
      {"an unknown line", 99, "ko", &translator, false, refusal(99, NotRetranslatedReason::Forgotten)},
      {"a same-language line in its language", kSide, "en", &translator, false,
       refusal(kSide, NotRetranslatedReason::Same)},
      {"no pack into the line's target", kSpanish, "ja", &translator, false,
       failed(kSpanish, "no language pack from ja into es")},
      {"still loading", kMain, "ja", nullptr, false, failed(kMain, "the translation model is still loading")},
      {"restarting", kMain, "ja", &translator, true, failed(kMain, "translation is restarting")},
  };
  for (const Case& c : cases) {
    heard_language_correct(
        shared_, {.line_id = c.id, .language = c.language, .translator = c.translator, .restarting = c.restarting},
        tap_.events);
    EXPECT_EQ(next(), Event{c.expected}) << c.what;
  }
  // All five rows are settled before the device is asked anything.
  EXPECT_TRUE(sent().empty());
}

// The line's target is already Korean, so hearing it as Korean leaves nothing to translate; the
// request names no translator and the source becomes the target.
TEST_F(SessionRetranslationTest, NamingTheTargetLanguageShowsTheLineAsHeard) {
  heard_language_correct(shared_, {.line_id = kMain, .language = "ko"}, tap_.events);
  const Event event = next();
  const auto* line = std::get_if<Event::Line>(&event.value);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->id, kMain);
  EXPECT_EQ(line->target, shown_line().source);
  EXPECT_EQ(line->pair.source, "ko");
  EXPECT_EQ(line->pair.target, "ko");
  EXPECT_EQ(line->via, LineVia::Retranslated);
  // Still found by the general lookup, so the line has moved and was not dropped.
  ASSERT_TRUE(find_line(shared_, kMain));
  EXPECT_FALSE(find_main_line(shared_, kMain)) << "filed among the side lines now";
  EXPECT_TRUE(sent().empty());
}

// The session's translator is en-ko, while the corrected line needs ja into ko, hence a translator
// made for this one line.
TEST_F(SessionRetranslationTest, AHeardLanguageIsTranslatedByATemporaryTranslatorWithBothGlossaries) {
  replies({reply({"We ship 3 boxes"}, {"금요일에 상자 3개를 아니카에게 보내요."})});
  translate::Translator translator = make("en-ko");
  FakeCloud& cloud = with_cloud(translator);  // fails: the device answers for the temporary translator
  // Puts one failure in the session translator's log beforehand. The temporary translator's cloud
  // request fails too, so a shared log would hold two entries at the end instead of one.
  translate::cloud_failure_record(translator.backend(), translate::CloudError{"old"}, clock.now());
  heard_language_correct(shared_,
                         {.line_id = kMain,
                          .language = "ja",
                          .translator = &translator,
                          .first_glossary = "Anika (アニカ)",
                          .second_glossary = "Friday (金曜日)"},
                         tap_.events);
  const Event event = next();
  const auto* line = std::get_if<Event::Line>(&event.value);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->pair.source, "ja");
  EXPECT_EQ(line->pair.target, "ko");
  EXPECT_EQ(line->via, LineVia::Retranslated);
  EXPECT_EQ(line->target, "금요일에 상자 3개를 아니카에게 보내요.");
  // A lower bound, so the test does not depend on how often the cloud is tried before the device
  // takes over.
  EXPECT_GE(cloud.calls.size(), 1u) << "the clone keeps the cloud translator";
  EXPECT_EQ(translator.backend().failure_log().size(), 1u) << "the clone's failures are its own";
  EXPECT_EQ(translator.backend().failures.load(), 1u);
  EXPECT_FALSE(sent().empty()) << "the device answered";
}

}  // namespace
}  // namespace tavro::engine
