#include "core/engine_slot/session_operations.h"

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/testing/held_host.h"
#include "speech/testing/fake_speech_output.h"

namespace tavro::app::core {
namespace {

using engine::LanguagePair;

class SessionOperationsTest : public ::testing::Test {
 protected:
  // run_session: a session's Controls in the slot; its commands arrive on `commands`.
  void run_session() {
    auto [sender, receiver] = base::unbounded_channel<engine::Command>();
    commands = std::move(receiver);
    slot.cells().controls->replace(engine::Controls{.commands = sender});
  }
  // sent_packs: the ListenerPacks commands the session received, as pair lists.
  std::vector<std::vector<LanguagePair>> sent_packs() {
    std::vector<std::vector<LanguagePair>> out;
    while (auto command = commands.try_recv()) {
      if (auto* packs = std::get_if<engine::Command::ListenerPacks>(&command->value)) out.push_back(packs->packs);
    }
    return out;
  }

  EngineSlot slot{engine::LiveWarmShare::warm_share_new()};
  base::Receiver<engine::Command> commands;
};

const LanguagePair kEnJa{.source = "en", .target = "ja"};
const LanguagePair kKoEn{.source = "ko", .target = "en"};

TEST_F(SessionOperationsTest, TargetsAreSentOnlyWhenTheirPairCodesOrOrderChange) {
  run_session();
  session_targets_update(slot, {kEnJa, kKoEn});
  session_targets_update(slot, {kEnJa, kKoEn});  // the same codes in the same order
  session_targets_update(slot, {kKoEn, kEnJa});  // the same pairs in another order
  session_targets_update(slot, {});              // sharing stopped
  session_targets_update(slot, {});
  EXPECT_THAT(sent_packs(),
              ::testing::ElementsAre(std::vector<LanguagePair>{kEnJa, kKoEn}, std::vector<LanguagePair>{kKoEn, kEnJa},
                                     std::vector<LanguagePair>{}));
}

TEST_F(SessionOperationsTest, TargetsWithoutASessionAreStoredAndNotSent) {
  session_targets_update(slot, {kEnJa});
  EXPECT_EQ(slot.cells().extra_pairs->copy(), std::vector<LanguagePair>{kEnJa});
  run_session();
  session_targets_update(slot, {kEnJa});  // already stored: the session's start sends it
  EXPECT_TRUE(sent_packs().empty());
}

TEST_F(SessionOperationsTest, AClosedAskLinkAnswersClosedAndKeepsItsLastUse) {
  base::ManualClock clock;
  slot.cells().ask_link->replace(AskLink{.state = AskLinkClosed{}, .last_use = clock.now()});
  const base::SteadyTime before = clock.now();
  clock.advance(std::chrono::seconds(5));
  EXPECT_TRUE(std::holds_alternative<AskLinkClosed>(ask_link_get(slot, clock)));
  EXPECT_EQ(slot.cells().ask_link->copy().last_use, before);
}

TEST_F(SessionOperationsTest, AnOpenAskLinkIsStampedWithEveryUse) {
  base::ManualClock clock;
  slot.cells().ask_link->replace(AskLink{.state = AskLinkOpen{}, .last_use = clock.now()});
  clock.advance(std::chrono::seconds(42));
  EXPECT_TRUE(std::holds_alternative<AskLinkOpen>(ask_link_get(slot, clock)));
  EXPECT_EQ(slot.cells().ask_link->copy().last_use, clock.now());

  auto [sender, receiver] = base::unbounded_channel<engine::Command>();
  slot.cells().ask_link->replace(AskLink{.state = engine::Controls{.commands = sender}});
  AskLinkState state = ask_link_get(slot, clock);
  auto* controls = std::get_if<engine::Controls>(&state);
  ASSERT_NE(controls, nullptr);
  engine::controls_ask(*controls, 3, "what was decided?");
  EXPECT_TRUE(receiver.try_recv());
}

TEST_F(SessionOperationsTest, SpeakerVoicesComeFromTheRotationWhenOneIsHeld) {
  EXPECT_EQ(speaker_voice_name(slot, 1), std::nullopt);
  EXPECT_EQ(next_speaker_voice_name(slot, 1), std::nullopt);
  slot.cells().voice_rotation->replace(std::make_shared<speech::VoiceRotation>(
      std::string(), std::vector<speech::VoiceEntry>{{.name = "Aria"}, {.name = "Ben"}, {.name = "Chloe"}}));
  EXPECT_EQ(speaker_voice_name(slot, 5), "Ben");
  EXPECT_EQ(next_speaker_voice_name(slot, 5), "Chloe");
  EXPECT_EQ(speaker_voice_name(slot, 5), "Chloe");
}

TEST_F(SessionOperationsTest, ReadAloudCountsAreACopyOfTheSpeechQueuesCounters) {
  EXPECT_EQ(whisper_counts_read(slot), std::nullopt);
  auto counters = std::make_shared<speech::SpeechCounters>();
  counters->given = 3;
  counters->failed = 1;
  slot.cells().whisper_speech->replace(counters);
  EXPECT_EQ(whisper_counts_read(slot), (speech::SpeechCounts{.given = 3, .read = 0, .skipped = 0, .failed = 1}));
}

TEST_F(SessionOperationsTest, AHeldLinePlaysAloudOnlyWithASpeechQueue) {
  held_speech_play_aloud(slot);  // nothing held: nothing happens
  auto output = std::make_shared<speech::testing::FakeSpeechOutput>();
  slot.cells().speech_output->replace(output);
  held_speech_play_aloud(slot);
  EXPECT_EQ(output->play_aloud_calls.load(), 1u);
}

TEST_F(SessionOperationsTest, TheNotesFlagReachesARunningSessionOnly) {
  session_notes_flag(slot, true);  // no session: nothing
  run_session();
  session_notes_flag(slot, true);
  session_notes_flag(slot, false);
  std::vector<bool> sent;
  while (auto command = commands.try_recv()) {
    if (auto* notes = std::get_if<engine::Command::NotesTranslation>(&command->value)) sent.push_back(notes->on);
  }
  EXPECT_THAT(sent, ::testing::ElementsAre(true, false));
}

TEST(SessionLiveWhenStarted, WaitsOnTheClockForABackgroundStartAtMostThirtySeconds) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    bool start_under_way;
    std::optional<milliseconds> start_ends_after;  // none: it never ends
    bool live_after;                               // a host is installed when the start ends (or from the start)
    bool answer;
    milliseconds waited;
  };
  const Case cases[] = {
      {"no start, no session: at once", false, std::nullopt, false, false, milliseconds(0)},
      {"no start, a live session: at once", false, std::nullopt, true, true, milliseconds(0)},
      {"a start that ends with a session", true, milliseconds(100), true, true, milliseconds(100)},
      {"a start that fails", true, milliseconds(60), false, false, milliseconds(60)},
      {"a start that never ends: 30 s", true, std::nullopt, false, false, milliseconds(30'000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineSlot slot{engine::LiveWarmShare::warm_share_new()};
    base::ManualClock clock;
    std::optional<testing::HeldHost> host;
    if (!c.start_under_way && c.live_after) host.emplace(slot);
    if (c.start_under_way) slot.cells().pending_restarts->store(1);
    const base::SteadyTime began = clock.now();
    auto answer = std::async(std::launch::async, [&] { return session_live_when_started(slot, clock); });
    const auto done = [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    bool ended = false;
    while (clock.step(milliseconds(20), done)) {
      // Changed once the waiter sleeps towards the moment, so that its next look is the first to see it.
      if (c.start_ends_after && clock.now() - began + kStartLook >= *c.start_ends_after && !ended) {
        clock.await_waiters(1);
        ended = true;
        if (c.live_after) host.emplace(slot);
        slot.cells().pending_restarts->store(0);
      }
    }
    EXPECT_EQ(answer.get(), c.answer);
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(clock.now() - began), c.waited);
  }
}

}  // namespace
}  // namespace tavro::app::core
