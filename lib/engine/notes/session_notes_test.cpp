// The worker's notes over the fake llama-server: a pass asks the plain model with the pack's notes prompt and
// merges only what the lines say; a pass that must give way asks nothing and keeps the lines; the final
// update takes what still waits.
#include "engine/notes/session_notes.h"

#include <chrono>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/models/loaded_translator.h"
#include "translate/testing/translator_fixture.h"

namespace tavro::engine {
namespace {

using translate::testing::reply;

// Joins a SessionNotes to a Translator made for en-ko, so the tests see both the keeper's state
// and the requests that really went out.
class SessionNotesTest : public translate::testing::TranslatorTest {
 protected:
  // push: a line the worker published, queued now.
  void push(std::uint64_t id, std::string text, std::string translation, bool opens_topic = false) {
    notes.push_line(NotesLine{.id = id,
                              .text = std::move(text),
                              .translation = std::move(translation),
                              .speaker_name = "Ana",
                              .opens_topic = opens_topic,
                              .at = clock.now()});
  }

  // notes_requests: the request texts of the chat requests that carried the notes prompt.
  std::vector<std::string> notes_requests() const {
    std::vector<std::string> texts;
    for (const auto& turns : sent()) {
      // Other chat requests are left out: one counts only with exactly two turns, the first
      // starting with the pack's notes prompt. Testing the size first keeps both indexes valid.
      if (turns.size() == 2 && turns[0].text.starts_with(loaded->translator.pack.notes_prompt)) {
        texts.push_back(turns[1].text);
      }
    }
    return texts;
  }

  // Must stay declared before notes, whose initialiser takes this flag.
  SharedFlag session_stop = make_flag(false);
  SessionNotes notes{session_stop};
  std::unique_ptr<LoadedTranslator> loaded = std::make_unique<LoadedTranslator>(make("en-ko"));
};

TEST_F(SessionNotesTest, APassMergesWhatTheLinesBearOutAndNeverAsksTheCloud) {
  // A cloud is attached on purpose, so that the empty call list at the end shows the notes passing
  // it by even when it is there.
  const translate::testing::FakeCloud& cloud = with_cloud(loaded->translator);
  replies({reply({"New lines:"}, {R"({"decisions": [{"text": "보고서를 금요일까지 보낸다", "lines": [2]},
                                    {"text": "예산을 두 배로 늘린다", "lines": []}]})"})});
  push(1, "Moving on to the report", "보고서로 넘어가죠", true);
  push(2, "We will send the report by Friday for sure", "보고서를 금요일까지 꼭 보낸다");
  ASSERT_TRUE(notes.pass_due(clock.now())) << "two lines with a topic cue before any round";

  // The empty give_way leaves only the session's stop flag to stop the round.
  const std::optional<MeetingNotes> changed = notes.pass(*loaded, "", clock.now(), {});
  ASSERT_TRUE(changed);
  ASSERT_EQ(changed->decisions.size(), 1u);
  EXPECT_EQ(changed->decisions[0].text, "보고서를 금요일까지 보낸다");
  EXPECT_EQ(changed->decisions[0].lines, std::vector<std::uint64_t>{2});
  EXPECT_EQ(notes.current(), *changed);
  ASSERT_EQ(notes_requests().size(), 1u);
  EXPECT_THAT(notes_requests()[0], ::testing::HasSubstr("[1] Ana: Moving on to the report | 보고서로 넘어가죠\n"));
  EXPECT_THAT(notes_requests()[0], ::testing::EndsWith("\nMaybe opening a topic: 1\n"));
  EXPECT_FALSE(notes.pass_due(clock.now())) << "the lines were taken";
  EXPECT_TRUE(cloud.calls.empty()) << "the notes stay on the device";
}

TEST_F(SessionNotesTest, APassThatMustGiveWayAsksNothingAndKeepsItsLines) {
  push(1, "Moving on", "넘어가죠", true);
  push(2, "Next item", "다음 안건", true);
  std::vector<bool> eager;
  // Every pass is told to give way, so stops grows by one each time. The four passes start at 0,
  // 1, 2 and 3 stops, which gives eager three times and then not.
  for (int i = 0; i < 4; ++i) {
    clock.advance(std::chrono::seconds(4));
    EXPECT_FALSE(notes.pass(*loaded, "", clock.now(), [&eager](bool e) {
      eager.push_back(e);
      return true;
    }));
  }
  EXPECT_EQ(eager, (std::vector<bool>{true, true, true, false})) << "eager while fewer than 3 rounds stopped";
  EXPECT_TRUE(notes_requests().empty());
  // A stopped round puts nothing into the notes and must not lose lines: both are still pending
  // after four tries.
  EXPECT_EQ(notes.keeper().pending.size(), 2u);
  EXPECT_EQ(notes.keeper().stops, 4u);
}

TEST_F(SessionNotesTest, TheFinalUpdateTakesTheWaitingLinesUnlessTheDeadlinePassed) {
  replies({reply({"New lines:"}, {R"({"summary": "보고서를 금요일까지 보낸다."})"})});
  push(1, "We will send the report by Friday for sure", "보고서를 금요일까지 꼭 보낸다");

  // A second object with its own keeper, so its late update leaves the line waiting in notes
  // untouched. Its deadline is the current time, which already counts as passed, and the scripted
  // reply stays unused for the update below.
  SessionNotes late{session_stop};
  late.push_line({.id = 1, .text = "x", .translation = "y", .at = clock.now()});
  EXPECT_EQ(late.update(*loaded, "", clock.now(), clock), MeetingNotes{}) << "past the deadline: nothing asked";
  EXPECT_TRUE(notes_requests().empty());

  const MeetingNotes final = notes.update(*loaded, "", clock.now() + std::chrono::seconds(24), clock);
  ASSERT_TRUE(final.summary);
  EXPECT_EQ(*final.summary, (NotesSummary{.text = "보고서를 금요일까지 보낸다.", .first_line = 1, .last_line = 1}));
  EXPECT_TRUE(notes.keeper().pending.empty());
  EXPECT_EQ(notes.keeper().summary_parts.size(), 1u) << "the open part was closed";
}

}  // namespace
}  // namespace tavro::engine
