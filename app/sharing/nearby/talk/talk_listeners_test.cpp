/*
 * Exercises polls, listener places and hands against a real talk object, with time passed in as a
 * value instead of read from a clock. The base bench wraps the poll and hand calls; a second bench
 * puts the same talk into a slot so that the presenter's call can be tested with them. Room
 * content is written straight into the room, which keeps revisions and stamps under each test's
 * control. Hand numbers are read from the table, since the answers don't carry them.
 */
#include "sharing/nearby/talk/talk_listeners.h"

#include <string>

#include <gtest/gtest.h>

#include "sharing/nearby/nearby_server.h"
#include "sharing/nearby/talk/talk_setup.h"

namespace tavro::app::sharing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// TalkBench: a talk en→ko (offer ko ja zh es, en as the original) whose voice reads ko and es, on a clock
// that only the test moves.
struct TalkBench {
  TalkBench() : talk(talk_build({"en", "ko"}, {"ko", "es"}, kMaxListeners)) {}

  // Without a `rev` the answer is the whole one, whatever the room's revision is.
  TalkAnswer poll(std::string_view id, std::string_view lang = "ko", std::optional<std::uint64_t> rev = std::nullopt,
                  bool audio = false) {
    return talk_captions(*talk, id, lang, rev, audio, now);
  }
  TalkAnswer hand(std::string_view id, bool up) { return hand_answer(*talk, id, up, now); }
  // Counts what is in the table without pruning, so a silent listener is counted until a poll or
  // hand request removes it.
  std::size_t listeners() {
    return talk->listeners.read([](const ListenerTable& table) noexcept { return table.entries.size(); });
  }

  std::shared_ptr<Talk> talk;
  base::SteadyTime now = base::SteadyTime{} + 1000s;
};

// An id of exactly 32 characters passes and one of 33 fails. Codes are compared byte for byte, so
// "KO" and "ko " are outside the offer. The one entry at the end is the listener with the longest
// id: the refused polls added nobody.
TEST(TalkCaptions, MalformedIdsAndCodesOutsideTheOfferAreRejectedAndChangeNothing) {
  TalkBench bench;
  const std::string longest(kListenerIdLimit, 'a');
  EXPECT_EQ(bench.poll(longest).kind, TalkAnswer::Object);
  struct Case {
    std::string id;
    std::string lang;
  };
  const Case cases[] = {
      {longest + "b", "ko"}, {"", "ko"},       {"ab-cd", "ko"}, {"ab cd", "ko"},   {"\xc3\xa9", "ko"},
      {"phone1", "KO"},      {"phone1", "fr"}, {"phone1", ""},  {"phone1", "ko "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bench.poll(c.id, c.lang).kind, TalkAnswer::Rejected) << c.id << " " << c.lang;
  }
  EXPECT_EQ(bench.listeners(), 1u);
}

// p0 polls at second 0 and then stops. Through second 5 its place is still held, so "late" is told
// Full and leaves no entry behind. At second 6 the silence equals the timeout and p1's poll prunes
// p0, leaving nine. "late" then takes the tenth place, and p0 finds the table full when it comes
// back.
TEST(TalkCaptions, TenAreServedTheEleventhIsToldFullUntilOneFallsSilentForSixSeconds) {
  TalkBench bench;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(bench.poll("p" + std::to_string(i)).kind, TalkAnswer::Object) << i;
  const TalkAnswer full = bench.poll("late");
  ASSERT_EQ(full.kind, TalkAnswer::Full);
  EXPECT_EQ(full.body, (json{{"full", true}, {"max", 10}}));
  // Nine keep polling each second; p0 stops.
  for (int second = 1; second <= 6; ++second) {
    bench.now += 1s;
    for (int i = 1; i < 10; ++i) ASSERT_EQ(bench.poll("p" + std::to_string(i)).kind, TalkAnswer::Object);
    // A known listener is never refused for the limit.
    if (second < 6) {
      // Skipped at second 6, where "late" would be let in; that is checked after the loop.
      EXPECT_EQ(bench.poll("late").kind, TalkAnswer::Full) << second;
    }
  }
  EXPECT_EQ(bench.poll("late").kind, TalkAnswer::Object);
  EXPECT_EQ(bench.poll("p0").kind, TalkAnswer::Full);
}

// The raise between the two polls leaves the revision at 4, so the second poll still gets the
// short answer, with the hand added to it.
TEST(TalkCaptions, ARevisionUpToDateGetsTheRevisionAloneWithTheHandWhileItIsUp) {
  TalkBench bench;
  bench.talk->room.with([](TalkRoom& room) noexcept { room.revision = 4; });
  EXPECT_EQ(bench.poll("a", "ko", 4).body, (json{{"rev", 4}}));
  EXPECT_EQ(bench.hand("a", true).body, (json{{"hand", "raised"}}));
  EXPECT_EQ(bench.poll("a", "ko", 4).body, (json{{"hand", "raised"}, {"rev", 4}}));
  // Another revision (or none) gets the whole answer.
  EXPECT_EQ(bench.poll("a", "ko", 3).body,
            (json{{"draft", nullptr}, {"hand", "raised"}, {"lines", json::array()}, {"rev", 4}}));
}

// One line with a Korean main translation and a Spanish extra is polled in four languages. The
// clip is keyed to "es", so "audio" appears there alone. "ja" has no translation yet and gets the
// source text with "wait". The fragments have id 4, after the line: "ko" sees the draft, "en" the
// partial, and the others null.
TEST(TalkCaptions, LinesAsTheListenerSeesThemWithTheirAgeTheClipInItsLanguageAndTheDraftByKind) {
  TalkBench bench;
  const base::SteadyTime added = bench.now - 2500ms;
  bench.talk->room.with([&](TalkRoom& room) noexcept {
    room.lines.push_back({.id = 3,
                          .source = "Hello.",
                          .source_lang = "en",
                          .target = "안녕하세요.",
                          .target_lang = "ko",
                          .also = {{"es", "Hola."}},
                          .added = added});
    room.draft = TalkFragment{4, "다음"};
    room.partial = TalkFragment{4, "next"};
    // The bytes can be empty because a poll reads just the stored time: 1200 ms before now gives
    // "audio" 1200.
    room.clips[{3, "es"}] = SpokenClip{std::make_shared<const std::vector<std::uint8_t>>(), bench.now - 1200ms};
    room.revision = 9;
  });
  struct Case {
    std::string lang;
    json line;
    json draft;
  };
  const Case cases[] = {
      {"es", {{"age", 2500}, {"audio", 1200}, {"id", 3}, {"lang", "es"}, {"text", "Hola."}}, nullptr},
      {"ko",
       {{"age", 2500}, {"id", 3}, {"lang", "ko"}, {"text", "안녕하세요."}},
       {{"id", 4}, {"lang", "ko"}, {"text", "다음"}}},
      {"en",
       {{"age", 2500}, {"id", 3}, {"lang", "en"}, {"text", "Hello."}},
       {{"id", 4}, {"lang", "en"}, {"text", "next"}}},
      {"ja", {{"age", 2500}, {"id", 3}, {"lang", "en"}, {"text", "Hello."}, {"wait", true}}, nullptr},
  };
  for (const Case& c : cases) {
    // Each language polls under its own id, so the four cases are separate listeners.
    const TalkAnswer answer = bench.poll("L" + c.lang, c.lang);
    ASSERT_EQ(answer.kind, TalkAnswer::Object) << c.lang;
    EXPECT_EQ(answer.body, (json{{"draft", c.draft}, {"lines", json::array({c.line})}, {"rev", 9}})) << c.lang;
  }
}

TEST(TalkCaptions, ListeningOnlyWithAudioOnAndAVoicedLanguage) {
  TalkBench bench;
  (void)bench.poll("a", "es", std::nullopt, true);
  (void)bench.poll("b", "ja", std::nullopt, true);  // not voiced
  (void)bench.poll("c", "ko", std::nullopt, false);
  (void)bench.poll("d", "en", std::nullopt, true);  // the original is never read aloud
  // A copy of the table, so the checks below run without holding its lock.
  const ListenerTable table = bench.talk->listeners.copy();
  EXPECT_TRUE(table.entries.at("a").listening);
  EXPECT_FALSE(table.entries.at("b").listening);
  EXPECT_FALSE(table.entries.at("c").listening);
  EXPECT_FALSE(table.entries.at("d").listening);
  EXPECT_TRUE(table.entries.at("d").original);
}

// a gets 1 and keeps it when raising twice, b gets 2, and a gets 3 after lowering and raising
// again. A number isn't handed back, so the order of numbers is the order in which hands went up.
TEST(HandAnswer, RaisingLoweringAndRaisingAgainNumbersHandsInTheOrderRaised) {
  TalkBench bench;
  (void)bench.poll("a");
  (void)bench.poll("b");
  auto number = [&](const char* id) {
    return bench.talk->listeners.read([&](const ListenerTable& table) noexcept { return table.entries.at(id).hand; });
  };
  EXPECT_EQ(bench.hand("a", true).body, (json{{"hand", "raised"}}));
  EXPECT_EQ(bench.hand("a", true).body, (json{{"hand", "raised"}}));  // twice: one number
  EXPECT_EQ(number("a"), 1u);
  EXPECT_EQ(bench.hand("b", true).body, (json{{"hand", "raised"}}));  // the next in a row
  EXPECT_EQ(number("b"), 2u);
  EXPECT_EQ(bench.hand("a", false).body, (json{{"hand", "down"}}));
  EXPECT_EQ(bench.poll("a").body.contains("hand"), false);
  EXPECT_EQ(bench.hand("a", true).body, (json{{"hand", "raised"}}));
  EXPECT_EQ(number("a"), 3u);
}

// Six seconds after its only poll, a is pruned by the hand request itself, before the lookup, so
// the request is rejected and the table is empty. The next poll makes a new entry, which is why
// the raised hand is gone.
TEST(HandAnswer, AnUnknownOrSilentListenerIsRejected) {
  TalkBench bench;
  EXPECT_EQ(bench.hand("nobody", true).kind, TalkAnswer::Rejected);
  (void)bench.poll("a");
  ASSERT_EQ(bench.hand("a", true).kind, TalkAnswer::Object);
  bench.now += 6s;
  EXPECT_EQ(bench.hand("a", true).kind, TalkAnswer::Rejected);
  EXPECT_EQ(bench.listeners(), 0u);
  // Back with its hand down.
  EXPECT_FALSE(bench.poll("a").body.contains("hand"));
}

// HandBench: the talk running in a nearby slot, as the page command finds it.
struct HandBench : TalkBench {
  // The base is built first, so `talk` exists here. The slot shares that same object, and what
  // poll and hand change is what hand_take sees.
  HandBench() {
    auto running = std::make_shared<NearbyRunning>();
    running->server = std::make_shared<NearbyServer>();
    running->server->talk = talk;
    slot.running.replace(running);
  }
  NearbySlot slot;
};

// Number 2 fails twice for different reasons: first nobody has been given it, then b has it but
// its hand is down. a's hand goes from raised to taken to down by number 1, and once down the same
// number no longer matches.
TEST(HandTake, TakesOrDismissesARaisedOrTakenHandByItsNumber) {
  HandBench bench;
  (void)bench.poll("a");
  (void)bench.poll("b");
  (void)bench.hand("a", true);                   // 1
  EXPECT_FALSE(hand_take(bench.slot, 2, true));  // nobody holds 2
  (void)bench.hand("b", true);                   // 2
  (void)bench.hand("b", false);
  EXPECT_FALSE(hand_take(bench.slot, 2, true));  // b's hand is down
  EXPECT_TRUE(hand_take(bench.slot, 1, true));
  EXPECT_EQ(bench.poll("a", "ko", 0).body["hand"], "taken");
  // Raising a taken hand again leaves it taken, so a listener can't undo the presenter's choice by
  // pressing twice.
  EXPECT_EQ(bench.hand("a", true).body, (json{{"hand", "taken"}}));
  EXPECT_TRUE(hand_take(bench.slot, 1, false));  // done: down
  EXPECT_FALSE(bench.poll("a").body.contains("hand"));
  EXPECT_FALSE(hand_take(bench.slot, 1, false));
}

// Covers both ways to have no talk: a slot with nothing running, and a running server whose talk
// is null.
TEST(HandTake, FalseWithoutARunningTalk) {
  NearbySlot slot;
  EXPECT_FALSE(hand_take(slot, 1, true));
  auto running = std::make_shared<NearbyRunning>();
  running->server = std::make_shared<NearbyServer>();  // a meeting share
  slot.running.replace(running);
  EXPECT_FALSE(hand_take(slot, 1, true));
}

}  // namespace
}  // namespace tavro::app::sharing
