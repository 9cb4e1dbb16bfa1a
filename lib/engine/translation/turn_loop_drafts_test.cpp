// The turn loop's drafts: the partial line drafted (and not once it is retracted), a second draft that must
// not take back what the first one showed, and a retraction that arrives while the draft is being answered.
#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/turn_loop_fixture.h"
#include "engine/translation/translation_turns.h"

namespace tavro::engine {
namespace {

using testing::stream_piece;
using testing::TranslationWorkerTest;
using translate::testing::reply;

TEST_F(TranslationWorkerTest, APartialIsDraftedButARetractedOneIsNot) {
  replies({reply({"We are going to ship"}, {"우리는 출시할 거예요"})});
  pace.drafting = true;
  start();
  send(Command::Partial{.text = "The old plan was fine", .line_id = 2, .heard_seconds = 2.0f});
  send(Command::Retract{.line_id = 2});
  hand_translator();
  send(Command::Partial{.text = "We are going to ship", .line_id = 3, .heard_seconds = 2.0f});
  const auto drafts = only<Event::Draft>(until<Event::Draft>());
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].id, 3u);
  EXPECT_EQ(drafts[0].source, "We are going to ship");
  EXPECT_EQ(drafts[0].target, "우리는 출시할 거예요");
  EXPECT_EQ(drafts[0].lang, (Lang{"en", "ko"}));
  EXPECT_FALSE(drafts[0].delay_ms.has_value());  // the partial had no capture instant
}

// A second partial draft of a line must not take back what the first one showed: an answer that does not
// continue the first translation is sent only when it says at least as much.
struct SecondDraftCase {
  const char* name;
  const char* answer;
  bool shown;
};

void PrintTo(const SecondDraftCase& c, std::ostream* os) { *os << c.name; }

class SecondPartialDraft : public TranslationWorkerTest, public ::testing::WithParamInterface<SecondDraftCase> {};

constexpr const char* kFirstDraft = "우리는 출시할 거예요. 곧 출시해요.";  // two sentence ends

TEST_P(SecondPartialDraft, IsSentOnlyWhenItDoesNotShrinkTheFirst) {
  // The longer line first: the fake takes the first reply whose texts all occur in the request.
  replies({reply({"We are going to ship it on Friday"}, {GetParam().answer}),
           reply({"We are going to ship"}, {kFirstDraft})});
  pace.drafting = true;
  translate::Translator translator = make();
  translator.prefix_context = false;  // the answer is the model's own, not started from the first draft
  hand_translator(std::move(translator));
  send(Command::Partial{.text = "We are going to ship", .line_id = 3, .heard_seconds = 2.0f});
  start(clock);
  const auto first = only<Event::Draft>(settled());
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].target, kFirstDraft);

  send(Command::Partial{.text = "We are going to ship it on Friday", .line_id = 3, .heard_seconds = 3.0f});
  const auto second = only<Event::Draft>(advance(std::chrono::milliseconds(1)));
  ASSERT_EQ(line_requests().size(), 2u);  // both drafts asked the model
  if (!GetParam().shown) {
    EXPECT_TRUE(second.empty());
    return;
  }
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].source, "We are going to ship it on Friday");
  EXPECT_EQ(second[0].target, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    TranslationWorker, SecondPartialDraft,
    ::testing::Values(SecondDraftCase{"FewerSentenceEnds", "금요일에 우리는 그것을 출시할 예정이에요", false},
                      SecondDraftCase{"AsManyEndsFewerCharacters", "출시해요. 곧요.", false},
                      SecondDraftCase{"MoreSentenceEnds", "금요일에 출시해요. 확실해요. 정말로요.", true},
                      SecondDraftCase{"ContinuesTheFirst", "우리는 출시할 거예요. 곧 금요일에", true}),
    [](const ::testing::TestParamInfo<SecondDraftCase>& info) { return std::string(info.param.name); });

// A retraction that arrives while the partial is being drafted: the fake holds the draft's answer until
// the test has sent it. The engine has a second user, as in a session with listeners: a draft on a shared
// engine gives way only to another request, so the retraction is seen only once the answer is in.
class RetractWhileDrafting : public TranslationWorkerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RetractWhileDrafting, SuppressesThatDraft) {
  const bool retracted = GetParam();
  folder.script({{"stream", {{"lines", {stream_piece("우리는 출시할 거예요"), "data: [DONE]"}}, {"hold_after", 1}}}});
  const translate::EngineHandle other_user = engine();
  pace.drafting = true;
  hand_translator();
  send(Command::Partial{.text = "We are going to ship", .line_id = 3, .heard_seconds = 2.0f});
  start(clock);
  ASSERT_TRUE(draft_requested());
  if (retracted) send(Command::Retract{.line_id = 3});
  let_answer_go();
  const auto drafts = only<Event::Draft>(settled());
  if (retracted) {
    EXPECT_TRUE(drafts.empty());
    return;
  }
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].target, "우리는 출시할 거예요");
}

INSTANTIATE_TEST_SUITE_P(TranslationWorker, RetractWhileDrafting, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Retracted" : "NotRetracted");
                         });

}  // namespace
}  // namespace tavro::engine
