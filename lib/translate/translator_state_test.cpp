// The Translator made for one caller's requests, and the streamed two-turn request with the plain model, against
// the fake llama-server.
#include "translate/translator_state.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "translate/config/request_flag.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::translate {
namespace {

using testing::reply;

class TranslatorStateTest : public testing::TranslatorTest {};

// The last two cases fix the comparison as exact: a region suffix or capitals do not count as
// "ko", even in a pack whose pair starts with it.
TEST_F(TranslatorStateTest, TheGlossaryIsInTheKoreanModeExactlyForASourceOfKo) {
  struct Case {
    std::string_view pair;
    std::string_view source;  // put in place of the pack's own
    bool korean;
  };
  const std::vector<Case> cases = {{"ko-en", "ko", true},
                                   {"ko-ja", "ko", true},
                                   {"en-ko", "en", false},
                                   {"ko-en", "ko-KR", false},
                                   {"ko-en", "KO", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pair) + " from " + std::string(c.source));
    LanguagePack pack = *pack_by_code(c.pair);
    // Only the source is replaced. The id still names the original pair, which shows that the mode
    // follows the source and not the id.
    pack.source = c.source;
    const Translator made = translator_state_new(engine(), pack);
    EXPECT_EQ(made.glossary.korean_source, c.korean);
    EXPECT_EQ(made.pack.id, c.pair);
  }
}

TEST_F(TranslatorStateTest, ItStartsEmptyOverTheCallersEngine) {
  const EngineHandle handle = engine();
  const Translator made = translator_state_new(handle, *pack_by_code("en-ko"));
  // Both handles lead to the same engine, so making a translator starts no second one.
  EXPECT_EQ(made.backend().engine.engine(), handle.engine());
  // The translator holds its backend itself, so it does not depend on a backend kept alive by the
  // caller.
  EXPECT_FALSE(made.backend_by_reference());
  EXPECT_EQ(made.history.size(), 0u);
  EXPECT_TRUE(made.recent_target.empty());
  EXPECT_TRUE(made.messages.empty());
  EXPECT_FALSE(made.prefetched.has_value());
  EXPECT_EQ(made.backend().cloud, nullptr);
  EXPECT_FALSE(made.condensed);
  EXPECT_TRUE(made.prefix_context);
  EXPECT_EQ(made.tone, Tone::None);
}

TEST_F(TranslatorStateTest, TheTwoTurnsGoOutInOrderAndTheFlagComesBackOnEveryPath) {
  const Translator pass = translator_state_new(engine(), *pack_by_code("en-ko"));
  for (const bool fails : {false, true}) {
    // Starting from 1 as well as 0 tells putting the old value back apart from simply clearing the
    // flag.
    for (const std::uint8_t before : {0, 1}) {
      SCOPED_TRACE(std::string(fails ? "failing" : "answering") + ", flag " + std::to_string(before));
      if (fails) {
        // Both the plain and the streamed endpoint are made to fail, so the error cannot be hidden
        // by an answer from the other one.
        folder.script({{"chat", {{"status", 500}, {"body", "broken"}}}, {"stream", {{"status", 500}}}});
      } else {
        replies({reply({"Coach."}, {"{\"questions\":[]}"})});
      }
      thread_request_flag_set(before);
      const StreamResult outcome = chat_streaming_flagged(pass, "Coach.", "{\"scenario\":\"x\"}", 1100, {});
      EXPECT_EQ(thread_request_flag_get(), before);
      if (fails) {
        EXPECT_FALSE(outcome.has_value());
        continue;
      }
      // Two layers: the outer one says that there was no error, the inner one that a reply came.
      ASSERT_TRUE(outcome.has_value() && outcome->has_value());
      EXPECT_EQ((*outcome)->text, "{\"questions\":[]}");
      // The last request is taken because earlier rounds of the loop use the same server.
      const std::vector<ChatMessage> turns = sent().back();
      ASSERT_EQ(turns.size(), 2u);
      EXPECT_EQ(turns[0], (ChatMessage{"Coach.", ChatRole::System}));
      EXPECT_EQ(turns[1], (ChatMessage{"{\"scenario\":\"x\"}", ChatRole::User}));
    }
  }
  // The flag belongs to the thread, and the last round leaves it at 1, which later tests on this
  // thread would inherit.
  thread_request_flag_set(0);
}

TEST_F(TranslatorStateTest, AStopBeforeTheTurnGivesNoReply) {
  const Translator pass = translator_state_new(engine(), *pack_by_code("en-ko"));
  const StreamResult outcome = chat_streaming_flagged(pass, "Coach.", "{}", 1100, [] { return true; });
  // Being stopped is not an error: the outer layer holds a value and the inner one is empty, so
  // callers have to test both.
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->has_value());
}

}  // namespace
}  // namespace tavro::translate
