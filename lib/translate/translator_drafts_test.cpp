// Drafts, the prefix path, translation in advance and subtitle batches against the fake llama-server
// answering by prompt and the cloud fake.
#include "translate/translator_drafts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "translate/requests/request_tools.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::translate {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::reply;

// The text that stands before the line in the user turn. The fake picks its reply by strings found
// in the prompt, so this one matches any translation request made here.
const std::string kTranslatorDraftsSentence = "Sentence to translate: ";
// The draft the viewer has already seen. For the longer line "We ship on Friday at noon" it yields
// the prefix "금요일에", without the verb that the new words may still move.
const DraftTranslation kShown{"We ship on Friday", "금요일에 출시해요"};

class Drafts : public testing::TranslatorTest {};

TEST_F(Drafts, ADraftSendsThePrefixAsTheAnswersStartOnlyWhenAsked) {
  replies({reply({kTranslatorDraftsSentence}, {"정오에 출시해요"})});
  Translator translator = make();
  auto draft = translate_draft_chat(translator, "We ship on Friday at noon", kShown, {});
  ASSERT_TRUE(draft) << draft.error().display();
  EXPECT_EQ(draft->source, "We ship on Friday at noon");
  EXPECT_EQ(draft->translation, "금요일에 정오에 출시해요");  // joined to the prefix by words
  // The same call with the switch off: the draft context is still passed in, but no prefix is
  // worked out from it.
  translator.prefix_context = false;
  ASSERT_TRUE(translate_draft_chat(translator, "We ship on Friday at noon", kShown, {}));
  const auto turns = sent();
  ASSERT_EQ(turns.size(), 2u);
  // Two turns for the instruction and the line, and the prefix as the third. The second request
  // stops at two.
  ASSERT_EQ(turns[0].size(), 3u);
  EXPECT_EQ(turns[0][2], (ChatMessage{"금요일에", ChatRole::Assistant}));
  EXPECT_EQ(turns[1].size(), 2u);
  EXPECT_THAT(sent_limits(), ElementsAre(120, 120));
  EXPECT_TRUE(translator.history.sources.empty());  // a draft changes nothing
  EXPECT_TRUE(translator.messages.empty());
}

TEST_F(Drafts, ADraftThatGivesWayEndsWithTheDraftError) {
  Translator translator = make();
  // The stop test is true from the start and no reply is scripted, so the outcome rests on the
  // draft giving way and not on an answer.
  auto draft = translate_draft_chat(translator, "We ship", kShown, [] { return true; });
  ASSERT_FALSE(draft);
  EXPECT_EQ(draft.error(), TranslationError::request("draft gave way to a caption"));
}

TEST_F(Drafts, ThePrefixRoadJoinsTheAnswerToTheShownStart) {
  // The fake returns the continuation alone, as a model does that was handed the start, so the
  // full sentence below proves the join.
  replies({reply({kTranslatorDraftsSentence}, {"정오에 출시해요."})});
  Translator translator = make();
  auto line = translate_request_checked(translator, "We ship on Friday at noon", kShown);
  ASSERT_TRUE(line) << line.error().display();
  EXPECT_EQ(line->text, "금요일에 정오에 출시해요.");
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].back(), (ChatMessage{"금요일에", ChatRole::Assistant}));
  // A final line gets a limit worked out from its own text, not the fixed limit of a draft.
  EXPECT_THAT(sent_limits(), ElementsAre(static_cast<int>(max_reply_tokens("We ship on Friday at noon"))));
  EXPECT_THAT(translator.history.translations, ElementsAre("금요일에 정오에 출시해요."));
}

TEST_F(Drafts, AnUnusableOrReversedPrefixAnswerTakesThePlainRoadWithoutThePrefix) {
  // The first answer adds a bracketed remark on a second line. The second says that they do not
  // ship at noon, while the source has no negation.
  for (const char* bad : {"정오에 출시해요.\n(자연스러운 번역)", "정오에 출시하지 않아요."}) {
    // A server for each bad answer, so that the count of two requests below starts from zero each
    // time.
    testing::FakeLlamaServerFolder own;
    own.script(
        {{"replies", {reply({"금요일에"}, {bad}), reply({kTranslatorDraftsSentence}, {"금요일 정오에 출시해요."})}}});
    auto engine = shared_engine_get(own.config(), UserKind::Session, stop, list);
    ASSERT_TRUE(engine);
    Translator translator(*pack_by_code("en-ko"), glossary_new(), std::make_unique<EngineBackend>(*engine, clock));
    auto line = translate_request_checked(translator, "We ship on Friday at noon", kShown);
    ASSERT_TRUE(line) << line.error().display();
    EXPECT_EQ(line->text, "금요일 정오에 출시해요.") << bad;
    std::vector<std::string> bodies;
    for (const auto& request : own.requests()) {
      if (request["path"] == "/v1/chat/completions") bodies.push_back(request["body"]);
    }
    ASSERT_EQ(bodies.size(), 2u) << bad;
    // The retry must carry no assistant turn at all: the prefix was added to a copy of the
    // messages, never to the translator's own list.
    EXPECT_EQ(bodies[1].find("assistant"), std::string::npos) << bad;
  }
}

TEST_F(Drafts, TranslationInAdvanceLeavesTheStateAndIsUsedWithoutARequest) {
  // Each reply is keyed on the marker joined to its line, so "One." turning up without the marker
  // in the prompt for "Two." does not select the wrong reply.
  replies(
      {reply({kTranslatorDraftsSentence + "One."}, {"하나."}), reply({kTranslatorDraftsSentence + "Two."}, {"둘."})});
  Translator translator = make();
  // Translated first so that history, recent texts and messages have something in them; comparing
  // empty state would not show that the rollback works.
  ASSERT_TRUE(translate_request_run(translator, "One.", {}));
  const TranslatorHistory history = translator.history;
  const auto recent = translator.recent_target;
  const auto messages = translator.messages;
  ASSERT_TRUE(translate_draft_line(translator, "Two.", std::nullopt));
  EXPECT_EQ(translator.history, history);
  EXPECT_EQ(translator.recent_target, recent);
  EXPECT_EQ(translator.messages, messages);
  ASSERT_EQ(sent().size(), 2u);

  auto line = translate_request_run(translator, "Two.", {});
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "둘.");
  EXPECT_EQ(sent().size(), 2u);  // no model call
  // The line enters the history now, on its final request, and once only, although it was
  // translated earlier.
  EXPECT_THAT(translator.history.translations, ElementsAre("하나.", "둘."));
}

TEST_F(Drafts, TranslationInAdvanceWithADraftIsFoundByThePrefixRoad) {
  replies({reply({kTranslatorDraftsSentence}, {"정오에 출시해요."})});
  Translator translator = make();
  ASSERT_TRUE(translate_draft_line(translator, "We ship on Friday at noon", kShown));
  EXPECT_TRUE(translator.history.sources.empty());
  // The same line with the same draft gives the same prefix, which is part of the key, so the
  // single request counted below is the one made in advance.
  auto line = translate_request_checked(translator, "We ship on Friday at noon", kShown);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->text, "금요일에 정오에 출시해요.");
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(Drafts, AFailedTranslationInAdvanceKeepsNothing) {
  replies({reply({kTranslatorDraftsSentence}, {"x"}, 500)});
  Translator translator = make();
  EXPECT_FALSE(translate_draft_line(translator, "One.", std::nullopt));
  // The slot is emptied before the run and filled only after a success.
  EXPECT_FALSE(translator.prefetched);
  EXPECT_TRUE(translator.history.sources.empty());
}

class Batches : public testing::TranslatorTest {
 protected:
  // The blanks around the first line show that the request carries it trimmed. Three lines are
  // also enough to push one out of the history.
  const std::vector<std::string> lines = {" First line. ", "Second line.", "Third line."};
};

TEST_F(Batches, ABatchIsOneNumberedCloudRequestAndEntersTheHistory) {
  Translator translator = make();
  testing::FakeCloud& cloud = with_cloud(translator);
  cloud.answers = {std::string("1. 첫 줄.\n2. 둘째 줄.\n3. 셋째 줄.")};
  auto batch = translate_final_line(translator, lines);
  ASSERT_TRUE(batch);
  ASSERT_EQ(batch->size(), 3u);
  EXPECT_EQ((*batch)[2].text, "셋째 줄.");
  ASSERT_EQ(cloud.calls.size(), 1u);
  EXPECT_EQ(cloud.calls[0][1].text,
            "Sentence to translate: 1. First line.\n2. Second line.\n3. Third line.\n\n" + std::string(kBatchNote));
  // 3 lines at 300 tokens each.
  EXPECT_THAT(cloud.limits, ElementsAre(900));
  // All three lines were entered, and the oldest was dropped to make room for the third.
  EXPECT_THAT(translator.history.sources, ElementsAre("Second line.", "Third line."));
  // The messages kept are the ones sent, with the numbering and the note included.
  EXPECT_EQ(translator.messages, cloud.calls[0]);
  EXPECT_EQ(translator.backend().last_route, kRouteCloud);
  EXPECT_EQ(kBatchNote.size(), 160u);
}

TEST_F(Batches, AnyFailureGivesNoneAndChangesNothing) {
  struct Case {
    const char* name;
    std::string answer;
    bool token_source;
    bool forbidden;
  };
  // The first two cases reach the cloud and fail on its answer. The last two have a good answer
  // ready and are refused before any request.
  const std::vector<Case> cases = {
      {"two lines for three", "1. 첫 줄.\n2. 둘째 줄.", true, false},
      {"one line in the wrong script", "1. 첫 줄.\n2. This is the second line.\n3. 셋째 줄.", true, false},
      {"the user's own key", "1. 첫 줄.\n2. 둘째 줄.\n3. 셋째 줄.", false, false},
      {"a route table that forbids the pair", "1. 첫 줄.\n2. 둘째 줄.\n3. 셋째 줄.", true, true},
  };
  for (const Case& c : cases) {
    // A new translator for each case, so the empty history and messages below speak for that case
    // alone.
    Translator translator = make();
    testing::FakeCloud& cloud = with_cloud(translator);
    cloud.answers = {c.answer};
    cloud.token_source = c.token_source;
    if (c.forbidden) {
      translator.backend().routes = std::make_shared<BoostRoutes>(std::vector<Route>{{"en", "ko", RouteValue::Device}});
    }
    EXPECT_FALSE(translate_final_line(translator, lines)) << c.name;
    EXPECT_TRUE(translator.history.sources.empty()) << c.name;
    EXPECT_TRUE(translator.messages.empty()) << c.name;
    EXPECT_TRUE(translator.backend().failure_log().empty()) << c.name;
  }
  // No cloud is attached here. The device is not asked in its place, and the check on sent()
  // covers the cases above as well.
  Translator device_only = make();
  EXPECT_FALSE(translate_final_line(device_only, lines));
  EXPECT_TRUE(sent().empty());
}

TEST(NumberLines, NumbersFollowTheOffsetAndLinesAreTrimmed) {
  const std::vector<std::string> lines = {"  a ", "b"};
  EXPECT_THAT(number_lines(lines, 0), ElementsAre("1. a", "2. b"));
  EXPECT_THAT(number_lines(lines, 4), ElementsAre("5. a", "6. b"));
  // Subtitle lines of every script: wide and no-break spaces go too, and a line of blanks keeps its number.
  const std::vector<std::string> spaced = {"\u3000\u00A0\uC548\uB155 \u3000", " \t "};
  EXPECT_THAT(number_lines(spaced, 0), ElementsAre("1. \uC548\uB155", "2. "));
}

}  // namespace
}  // namespace tavro::translate
