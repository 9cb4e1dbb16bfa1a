/*
 * Drives caption corrections from the request to the event they produce, with a scripted model and
 * a fake thread starter. The fixture remembers two lines, each test asks for a correction by line
 * id and language code, and the event tap receives the outcome. The tests also look at which
 * threads were started, what the model was asked and how the recent lines changed.
 */
#include "engine/rework/caption_correction.h"

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/lines/recent_lines.h"
#include "engine/testing/fake_services.h"
#include "engine/testing/scripted_model.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Shares one context between the code under test and the assertions, so a test can change the
// glossary, the model or the starter before it calls correct.
class CaptionCorrection : public ::testing::Test {
 protected:
  CaptionCorrection() {
    context_.pack = translate::pack_by_code("en-es");
    context_.translation_model = model_->chat();
    context_.threads = threads_;
    remember_line(context_.recent, Event::Line{.id = 7,
                                               .source = "La reunión es a las tres.",
                                               .target = "The meeting is at three.",
                                               .lang = "en-es",
                                               .pair = {"en", "es"}});
    remember_line(context_.recent, Event::Line{.id = 8, .source = "Hola.", .target = "Hola.", .pair = {"es", "es"}});
  }

  bool correct(std::uint64_t id, std::string_view named, std::string_view glossary = "") {
    return start_caption_retranslate_thread(context_, id, named, glossary, tap_.events);
  }

  Event next() {
    auto event = tap_.received.recv_for(std::chrono::seconds(30));
    // EXPECT is used because ASSERT cannot return from a function that has a result; after a
    // timeout of 30 seconds the caller gets a default Event.
    EXPECT_TRUE(event) << "no event";
    return event ? std::move(*event) : Event{};
  }

  std::shared_ptr<testing::ScriptedModel> model_ = std::make_shared<testing::ScriptedModel>();
  std::shared_ptr<testing::FakeThreadStarter> threads_ = std::make_shared<testing::FakeThreadStarter>();
  CaptionContext context_;
  testing::EventTap tap_;
};

TEST_F(CaptionCorrection, RefusalsThatNeedNoThread) {
  struct Case {
    const char* what;
    std::uint64_t id;
    std::string named;
    Event::NotRetranslated refusal;
  };
  // The cases follow the order of the checks: lookup of the line, target language, then pack. The
  // last one shows 1000 characters cut to 16 in the refusal.
  const std::vector<Case> cases = {
      {"an unknown line", 99, "ko", {.id = 99, .reason = NotRetranslatedReason::Forgotten}},
      {"a same-language line in its own language", 8, "es", {.id = 8, .reason = NotRetranslatedReason::Same}},
      {"no pack into the line's target",
       7,
       "ja",
       {.id = 7, .reason = NotRetranslatedReason::Failed, .error = "no language pack from ja into es"}},
      {"a code from a page that is far too long",
       7,
       std::string(1000, 'x'),
       {.id = 7, .reason = NotRetranslatedReason::Failed, .error = "no language pack from xxxxxxxxxxxxxxxx into es"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The result is true even though the request is refused, because the refusal reached the
    // receiver.
    EXPECT_TRUE(correct(c.id, c.named));
    EXPECT_EQ(next(), Event{c.refusal});
  }
  // Checked once after the loop, so it covers all four cases.
  EXPECT_TRUE(threads_->started().empty());
}

TEST_F(CaptionCorrection, NamingTheTargetLanguageShowsTheLineAsHeardAndKeepsItApart) {
  EXPECT_TRUE(correct(7, "es"));
  const Event::Line line = std::get<Event::Line>(next().value);
  // The source text has become the shown text; the model is not involved.
  EXPECT_EQ(line.target, "La reunión es a las tres.");
  EXPECT_EQ(line.pair, (Lang{"es", "es"}));
  EXPECT_EQ(line.via, LineVia::Retranslated);
  // The relabelled line is still remembered under its id, but it no longer counts as a main line.
  EXPECT_FALSE(find_main_line(context_.recent, 7));
  EXPECT_EQ(find_line(context_.recent, 7)->pair, (Lang{"es", "es"}));
  EXPECT_TRUE(threads_->started().empty());
}

TEST_F(CaptionCorrection, AnotherLanguageIsTranslatedOnItsOwnThreadWithBothGlossaries) {
  // A line shown as heard in Spanish that was Korean in fact.
  remember_line(context_.recent, Event::Line{.id = 9,
                                             .source = "아니카와 민수가 말해요.",
                                             .target = "아니카와 민수가 말해요.",
                                             .pair = {"es", "es"},
                                             .speaker = 3});
  // One name comes from the second glossary and the other from the argument below, so both must be
  // merged.
  context_.second_glossary_text = "민수 (Minsu)";
  // The model is asked with the names replaced: 아니카 becomes TVQA and 민수 becomes TVQB. The markers
  // in its answer are then turned into Anika and Minsu, which gives the text expected below.
  model_->answers["TVQA와 TVQB가 말해요."] = "TVQA y TVQB hablan.";
  EXPECT_TRUE(correct(9, "ko", "아니카 (Anika)"));
  const Event::Line line = std::get<Event::Line>(next().value);
  EXPECT_THAT(threads_->started(), ElementsAre("tavro-retranslate"));
  // ASSERT, because the next line indexes the first request.
  ASSERT_EQ(model_->asked().size(), 1u);
  EXPECT_THAT(model_->asked()[0][0].text, HasSubstr(std::string(translate::pack_by_code("ko-es")->system_prompt)));
  EXPECT_EQ(line.id, 9u);
  EXPECT_EQ(line.target, "Anika y Minsu hablan.");
  // The target stays es from the old es to es pair; only the source becomes ko.
  EXPECT_EQ(line.pair, (Lang{"ko", "es"}));
  EXPECT_EQ(line.speaker, 3u);
  EXPECT_EQ(line.via, LineVia::Retranslated);
  ASSERT_TRUE(find_main_line(context_.recent, 9)) << "now a translated line";
  EXPECT_EQ(find_main_line(context_.recent, 9)->target, line.target);
}

TEST_F(CaptionCorrection, AFailedTranslationIsRefusedWithItsText) {
  model_->failure = translate::TranslationError::request("no answer");
  // The call succeeds because the thread started; the failure arrives later as an event.
  EXPECT_TRUE(correct(7, "ko"));
  EXPECT_EQ(next(), (Event{Event::NotRetranslated{
                        .id = 7, .reason = NotRetranslatedReason::Failed, .error = "translation request: no answer"}}));
}

TEST_F(CaptionCorrection, AThreadThatCannotStartIsRefusedWithTheStartsText) {
  // The fake starter now rejects this thread name, so the refusal comes from the calling thread
  // and the model is not needed.
  threads_->refuse("tavro-retranslate");
  EXPECT_TRUE(correct(7, "ko"));
  EXPECT_EQ(next(), (Event{Event::NotRetranslated{
                        .id = 7, .reason = NotRetranslatedReason::Failed, .error = "failed to start a thread"}}));
}

TEST_F(CaptionCorrection, ARefusalNobodyReceivesTellsTheWorkerToEnd) {
  // Without a receiver the send fails. Id 99 is unknown, so that send happens inside the call and
  // its failure is what correct returns.
  tap_.received.reset();
  EXPECT_FALSE(correct(99, "ko"));
}

}  // namespace
}  // namespace tavro::engine
