// The listeners' translations against the fake llama-server answering by prompt.
#include "engine/translation/audience_translations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using translate::testing::reply;

const std::string kSentence = "Sentence to translate: ";

class AudienceTest : public translate::testing::TranslatorTest {
 protected:
  AudienceTest() {
    auto [tx, rx] = base::unbounded_channel<Event>();
    sender = std::move(tx);
    receiver = std::move(rx);
  }

  void listeners(std::initializer_list<std::string_view> codes) {
    std::vector<std::optional<translate::LanguagePack>> packs;
    for (std::string_view code : codes) packs.push_back(translate::pack_by_code(code));
    audience_set_packs(audience, packs);
  }

  std::vector<Event::Also> received() {
    std::vector<Event::Also> all;
    while (auto event = receiver.try_recv()) all.push_back(std::get<Event::Also>(event->value));
    return all;
  }

  Audience audience;
  base::Sender<Event> sender;
  base::Receiver<Event> receiver;
};

TEST_F(AudienceTest, EachLanguageOfTheSessionReachesTheListenersWhoReadItElsewhere) {
  replies({reply({kSentence + "Good morning."}, {"おはようございます。"}),
           reply({kSentence + "좋은 아침이에요."}, {"おはようございます！"})});
  translate::Translator session = make("en-ko");
  listeners({"en-ko", "en-ja", "ko-ja", "en-ja"});  // the session's own pair and a second en-ja serve nobody
  EXPECT_EQ(audience.packs.size(), 3u);

  ASSERT_TRUE(also_translate_line(audience, session, {.id = 3, .text = "Good morning."}, {}, sender));
  ASSERT_TRUE(also_translate_own_line(audience, session, {.id = 4, .text = "좋은 아침이에요."}, {}, sender));
  const std::vector<Event::Also> sent_events = received();
  ASSERT_EQ(sent_events.size(), 2u);
  EXPECT_EQ(sent_events[0], (Event::Also{.id = 3, .lang = "ja", .text = "おはようございます。"}));
  EXPECT_EQ(sent_events[1], (Event::Also{.id = 4, .lang = "ja", .text = "おはようございます！"}));
  EXPECT_EQ(sent().size(), 2u);
}

TEST_F(AudienceTest, ABusyWorkerGivesEveryListenerTheLineItselfWithoutAsking) {
  translate::Translator session = make("en-ko");
  listeners({"en-ja", "en-zh"});
  ASSERT_TRUE(also_translate_line(audience, session, {.id = 1, .text = "We ship.", .busy = true}, {}, sender));
  const std::vector<Event::Also> sent_events = received();
  ASSERT_EQ(sent_events.size(), 2u);
  for (const Event::Also& also : sent_events) {
    EXPECT_EQ(also.text, "We ship.");
    EXPECT_TRUE(also.untranslated);
    EXPECT_EQ(also.error, std::string(kFellBehindNote));
  }
  EXPECT_EQ(sent_events[1].lang, "zh");
  EXPECT_TRUE(sent().empty());
}

TEST_F(AudienceTest, AWrongLanguageAnswerIsAskedOnceMoreAndTwoKeepTheLine) {
  replies({reply({kSentence + "Twice wrong."}, {"두 번 틀렸어요."}),
           reply({kSentence + "Once wrong."}, {"한 번 틀렸어요.", "一度間違えました。"})});
  translate::Translator session = make("en-ko");
  listeners({"en-ja"});
  ASSERT_TRUE(also_translate_line(audience, session, {.id = 1, .text = "Once wrong."}, {}, sender));
  ASSERT_TRUE(also_translate_line(audience, session, {.id = 2, .text = "Twice wrong."}, {}, sender));
  const std::vector<Event::Also> sent_events = received();
  ASSERT_EQ(sent_events.size(), 2u);
  EXPECT_EQ(sent_events[0], (Event::Also{.id = 1, .lang = "ja", .text = "一度間違えました。"}));
  EXPECT_EQ(sent_events[1], (Event::Also{.id = 2, .lang = "ja", .text = "Twice wrong.", .untranslated = true}));
  ASSERT_EQ(sent().size(), 4u);
  EXPECT_THAT(sent()[1][0].text, ::testing::EndsWith(std::string(translate::pack_by_code("en-ja")->retry_note)));
}

TEST_F(AudienceTest, AFailedRequestKeepsTheLineWithTheFailureAndAGoneReceiverStopsTheWalk) {
  folder.script({{"chat", {{"status", 500}, {"body", "broken"}}}});
  translate::Translator session = make("en-ko");
  listeners({"en-ja", "en-zh"});
  ASSERT_TRUE(also_translate_line(audience, session, {.id = 5, .text = "Hello."}, {}, sender));
  const std::vector<Event::Also> sent_events = received();
  ASSERT_EQ(sent_events.size(), 2u);
  EXPECT_TRUE(sent_events[0].untranslated);
  ASSERT_TRUE(sent_events[0].error.has_value());
  EXPECT_THAT(*sent_events[0].error, ::testing::StartsWith("translation "));

  receiver = base::Receiver<Event>();  // the application is gone
  const std::size_t asked = sent().size();
  EXPECT_FALSE(also_translate_line(audience, session, {.id = 6, .text = "Hello again."}, {}, sender));
  EXPECT_EQ(sent().size(), asked + 1);  // the first listener was asked, the second never
}

TEST_F(AudienceTest, TheCloudTakesListenerLinesUnlessItsRoutesKeepThePairOnTheDevice) {
  translate::Translator session = make("en-ko");
  translate::testing::FakeCloud& cloud = with_cloud(session);
  cloud.answers = {"クラウドです。"};
  listeners({"en-ja"});
  ASSERT_TRUE(also_translate_line(audience, session, {.id = 1, .text = "Cloud."}, {}, sender));
  EXPECT_EQ(received().at(0).text, "クラウドです。");
  EXPECT_EQ(cloud.calls.size(), 1u);
  EXPECT_THAT(cloud.limits, ElementsAre(kAudienceTokens));

  session.backend().routes = std::make_shared<translate::BoostRoutes>(
      std::vector<translate::Route>{{"en", "ja", translate::RouteValue::Device}});
  replies({reply({kSentence + "Device."}, {"デバイスです。"})});
  session.backend().last_route = translate::kRouteCloud;
  ASSERT_TRUE(also_translate_line(audience, session, {.id = 2, .text = "Device."}, {}, sender));
  EXPECT_EQ(received().at(0).text, "デバイスです。");
  EXPECT_EQ(cloud.calls.size(), 1u);
  EXPECT_EQ(session.backend().last_route.load(), translate::kRouteDevice);
}

TEST_F(AudienceTest, WithoutListenersALineIsStillKeptAsContext) {
  translate::Translator session = make("en-ko");
  EXPECT_TRUE(also_translate_line(audience, session, {.id = 1, .text = "First."}, {}, sender));
  EXPECT_TRUE(received().empty());
  EXPECT_THAT(audience.source_lines, ElementsAre("First."));
  EXPECT_TRUE(sent().empty());
}

TEST(Audience, ListenerPacksStopAtTheFirstAbsentOneAndKeepEachPairOnce) {
  Audience audience;
  const std::vector<std::optional<translate::LanguagePack>> packs = {
      translate::pack_by_code("en-ja"), translate::pack_by_code("en-ja"), translate::pack_by_code("en-zh"),
      std::nullopt, translate::pack_by_code("ko-ja")};
  audience_set_packs(audience, packs);
  std::vector<std::string_view> ids;
  for (const translate::LanguagePack& pack : audience.packs) ids.push_back(pack.id);
  EXPECT_THAT(ids, ElementsAre("en-ja", "en-zh"));
}

TEST(Audience, TheContextIsTheTwoLinesBefore) {
  std::deque<std::string> lines;
  EXPECT_EQ(audience_context_push(lines, "one"), "");
  EXPECT_EQ(audience_context_push(lines, "two"), "one");
  EXPECT_EQ(audience_context_push(lines, "three"), "one two");
  EXPECT_EQ(audience_context_push(lines, "four"), "two three");
}

}  // namespace
}  // namespace tavro::engine
