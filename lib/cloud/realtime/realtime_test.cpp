// The handle's queries on a shared record that the test fills itself, as the session thread would.
#include "cloud/realtime/realtime.h"

#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"

namespace tavro::cloud {
namespace {

using namespace std::chrono_literals;

Piece piece(std::string text, std::uint64_t start, std::uint64_t end) {
  return Piece{.text = std::move(text), .at = end, .span = std::pair{start, end}, .language = "en"};
}

std::vector<std::string> texts(const std::vector<Piece>& pieces) {
  std::vector<std::string> found;
  for (const Piece& p : pieces) found.push_back(p.text);
  return found;
}

class RealtimeTest : public ::testing::Test {
 protected:
  // live: the record of a stream live since `since`.
  void live(std::uint64_t since) {
    std::lock_guard lock(shared->mutex);
    shared->state.since = since;
  }

  template <class Change>
  void change(Change&& how) {
    {
      std::lock_guard lock(shared->mutex);
      how(shared->state);
    }
    shared->changed.notify_all();
  }

  // await_finalize_request: true once a finalize wait asked for final results up to `to` (its deadline is set
  // under the same lock).
  // A limit in real time, not a count of yields: on a busy machine the asking thread may not run for a while.
  bool await_finalize_request(std::uint64_t to) {
    return base::testing::eventually([&] {
      std::lock_guard lock(shared->mutex);
      return shared->state.finalize_to >= to;
    });
  }

  base::ManualClock clock;
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  Realtime handle{base::Sender<AudioBlock>{}, shared, std::nullopt, 2s, 500ms, clock};
};

TEST_F(RealtimeTest, AnswersOnlyForStretchesTheLiveStreamCovers) {
  EXPECT_FALSE(soniox_is_live(handle));
  EXPECT_FALSE(soniox_words(handle, 0, 100, false));
  live(1000);
  EXPECT_TRUE(soniox_is_live(handle));
  EXPECT_FALSE(soniox_words(handle, 500, 2000, false));
  auto words = soniox_words(handle, 1000, 2000, false);
  ASSERT_TRUE(words);
  EXPECT_TRUE(words->empty());
}

TEST_F(RealtimeTest, PiecesStartLeadBeforeTheStretch) {
  live(0);
  change([](State& s) {
    s.finals = {piece("a", 7999, 8100), piece("b", 8000, 9000), piece("c", 20000, 21000)};
    s.partial = {piece("p", 7000, 7100), piece("q", 21000, 22000)};
  });
  // From 16,000 the lead of 500 ms starts the pieces at 8,000: a final before it is dropped, a partial skipped.
  auto words = soniox_words(handle, 16000, 17000, false);
  ASSERT_TRUE(words);
  EXPECT_EQ(texts(*words), (std::vector<std::string>{"b", "c", "q"}));  // `to` plays no part here
  {
    std::lock_guard lock(shared->mutex);
    EXPECT_EQ(shared->state.finals.size(), 2u);
    EXPECT_EQ(shared->state.taken_to, 0u);
  }
  // From 5,000 the start is 0: nothing is dropped, but what was taken stays out.
  soniox_consume(handle, 8500);
  words = soniox_words(handle, 5000, 6000, false);
  ASSERT_TRUE(words);
  EXPECT_EQ(texts(*words), (std::vector<std::string>{"c", "q"}));
}

TEST_F(RealtimeTest, ConsumeRemovesEndpointsAtTAndKeepsPiecesThatStartThere) {
  live(0);
  change([](State& s) {
    s.finals = {piece("a", 10, 20), piece("b", 30, 40)};
    s.partial = {piece("p", 20, 25), piece("q", 30, 35)};
    s.endpoints = {20, 30, 40};
    s.taken_to = 5;
  });
  soniox_consume(handle, 30);
  std::lock_guard lock(shared->mutex);
  EXPECT_EQ(shared->state.taken_to, 30u);
  ASSERT_EQ(shared->state.finals.size(), 1u);
  EXPECT_EQ(shared->state.finals[0].text, "b");
  ASSERT_EQ(shared->state.partial.size(), 1u);
  EXPECT_EQ(shared->state.partial[0].text, "q");
  EXPECT_EQ(shared->state.endpoints, (std::deque<std::uint64_t>{40}));
}

TEST_F(RealtimeTest, ClearEmptiesPiecesAndEndpointsOnly) {
  live(0);
  change([](State& s) {
    s.finals = {piece("a", 10, 20)};
    s.partial = {piece("p", 20, 25)};
    s.endpoints = {20};
    s.taken_to = 7;
  });
  soniox_clear(handle);
  std::lock_guard lock(shared->mutex);
  EXPECT_TRUE(shared->state.finals.empty());
  EXPECT_TRUE(shared->state.partial.empty());
  EXPECT_TRUE(shared->state.endpoints.empty());
  EXPECT_EQ(shared->state.taken_to, 7u);
}

TEST_F(RealtimeTest, CutPointsAreTheEarlierOfEndpointAndSentenceEnd) {
  EXPECT_FALSE(soniox_cut_point(handle, 0, 100));
  live(0);
  change([](State& s) { s.endpoints = {10, 20, 30}; });
  EXPECT_EQ(soniox_cut_point(handle, 15, 25), 20u);
  {
    std::lock_guard lock(shared->mutex);
    EXPECT_EQ(shared->state.endpoints, (std::deque<std::uint64_t>{20, 30}));  // 10 removed, 30 queued
  }
  change([](State& s) {
    s.endpoints = {400};
    s.finals = {piece(" Hello", 100, 200), piece(".", 200, 210), piece(" Next", 300, 350), piece(".", 350, 360)};
  });
  EXPECT_EQ(soniox_cut_point(handle, 0, 500), 210u);
  EXPECT_EQ(soniox_cut_point(handle, 210, 500), 360u);  // a sentence end must lie past `from`
  EXPECT_EQ(soniox_cut_point(handle, 0, 205), std::nullopt);
  // A sentence end that a finalize message already covered is no cut point.
  change([](State& s) { s.forced_to = 210; });
  EXPECT_EQ(soniox_cut_point(handle, 0, 500), 360u);
  change([](State& s) { s.forced_to = 360; });
  EXPECT_EQ(soniox_cut_point(handle, 0, 500), 400u);
}

TEST_F(RealtimeTest, AFinalizeAnsweredInTimeTakesTheFinalsBeforeTo) {
  live(0);
  change([](State& s) {
    s.finals = {piece("a", 100, 200), piece("b", 900, 1100), piece("c", 1200, 1300)};
    s.partial = {piece("p", 1000, 1050)};
    s.final_to = 1200;
  });
  auto words = soniox_words(handle, 0, 1000, true);
  ASSERT_TRUE(words);
  EXPECT_EQ(texts(*words), (std::vector<std::string>{"a", "b"}));  // no partials: the finals were complete
  std::lock_guard lock(shared->mutex);
  EXPECT_EQ(shared->state.finalize_to, 1000u);
  EXPECT_EQ(shared->state.taken_to, 1000u);
  ASSERT_EQ(shared->state.finals.size(), 1u);
  EXPECT_EQ(shared->state.finals[0].text, "c");
}

TEST_F(RealtimeTest, AFinalizeTheServiceNeverAnswersEndsAfterTheLongestWait) {
  const auto fill = [this] {
    live(0);
    change([](State& s) {
      s.finals = {piece("a", 9000, 9500), piece("z", 12000, 12500)};
      s.partial = {piece("early", 7000, 7100), piece("p", 10000, 10500), piece("late", 11000, 11500)};
      s.taken_to = 9200;
    });
  };
  // Answered 1 ms before the wait ends: the finals alone.
  fill();
  auto answered = std::async(std::launch::async, [&] { return soniox_words(handle, 9000, 11000, true); });
  ASSERT_TRUE(await_finalize_request(11000));
  clock.advance(1999ms);
  change([](State& s) { s.final_to = 11000; });
  auto words = answered.get();
  ASSERT_TRUE(words);
  EXPECT_EQ(texts(*words), (std::vector<std::string>{"a"}));

  // Never answered: after 2 s the final before `to`, then the partials in [max(taken_to, start), to).
  change([](State& s) {
    s.final_to = 0;
    s.finalize_to = 0;
    s.taken_to = 0;
  });
  fill();
  auto unanswered = std::async(std::launch::async, [&] { return soniox_words(handle, 9000, 11000, true); });
  ASSERT_TRUE(await_finalize_request(11000));
  clock.advance(2s);
  words = unanswered.get();
  ASSERT_TRUE(words);
  EXPECT_EQ(texts(*words), (std::vector<std::string>{"a", "p"}));
  std::lock_guard lock(shared->mutex);
  EXPECT_EQ(shared->state.taken_to, 11000u);
}

TEST_F(RealtimeTest, AFinalizeWaitCutByANewConnectionOrAFailureAnswersNone) {
  using Cut = void (*)(State&);
  const std::vector<Cut> cuts = {
      [](State& s) { ++s.session; },
      [](State& s) { s.since.reset(); },
  };
  for (Cut cut : cuts) {
    live(0);
    change([](State& s) { s.finals = {piece("a", 100, 200)}; });
    auto call = std::async(std::launch::async, [&] { return soniox_words(handle, 0, 5000, true); });
    ASSERT_TRUE(await_finalize_request(5000));
    change(cut);
    EXPECT_EQ(call.get(), std::nullopt);
    change([](State& s) { s.finalize_to = 0; });
  }
}

TEST(RealtimeSpawn, AHandleWhoseThreadCouldNotStartAnswersNothing) {
  base::ManualClock clock;
  bool asked = false;
  Realtime handle =
      realtime_spawn(soniox_default_config(), nullptr, {}, clock, [&](std::string_view name, std::function<void()>) {
        asked = name == "tavro-boost-recognition";
        return std::optional<base::Thread>();
      });
  EXPECT_TRUE(asked);
  EXPECT_FALSE(handle.worker);
  EXPECT_TRUE(handle.audio.is_closed());  // every block is dropped
  const std::vector<float> block(1600, 0.1f);
  soniox_samples(handle, 0, block);
  EXPECT_FALSE(soniox_is_live(handle));
  EXPECT_FALSE(soniox_words(handle, 0, 1600, false));
  EXPECT_FALSE(soniox_cut_point(handle, 0, 1600));
  EXPECT_EQ(handle.longest_wait, 2s);
  EXPECT_EQ(handle.lead, 500ms);
}

TEST(CaptionState, PrintsUnderItsNamesWithItsFieldsInOrder) {
  State state;
  state.finals = {Piece{.text = " Hi", .at = 1600, .span = std::pair{0, 1600}, .language = "en"}};
  state.since = 0;
  state.endpoints = {1600};
  std::ostringstream printed;
  printed << state;
  EXPECT_EQ(printed.str(),
            "State { finals: [Piece { text: \" Hi\", at: 1600, span: Some((0, 1600)), language: Some(en) }], "
            "partial: [], sent: 0, final_to: 0, finalize_to: 0, taken_to: 0, since: Some(0), session: 0, "
            "endpoints: [1600], forced_to: 0 }");
}

}  // namespace
}  // namespace tavro::cloud
