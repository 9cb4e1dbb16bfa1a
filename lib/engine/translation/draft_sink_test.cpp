/*
 * Drives a draft sink with a hand-advanced clock and an in-memory channel, so spacing, suppression
 * and event contents are checked without real waiting. A test builds a sink through the fixture,
 * feeds it pieces, then empties the channel to see which drafts got out. The sink holds pointers
 * to the fixture's clock and shaping, so changing those members in mid-test affects a sink that
 * already exists.
 */
#include "engine/translation/draft_sink.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

using namespace std::chrono_literals;

class DraftSinkTest : public ::testing::Test {
 protected:
  DraftSinkTest() { std::tie(events_, received_) = base::unbounded_channel<Event>(); }

  DraftStreamSink sink(bool drafts_on = true) {
    return DraftStreamSink(drafts_on, {.id = 9, .text = "Good morning"}, {.source = "en", .target = "ko"},
                           {.count = 2, .unit = MaskUnit::Chars}, events_, shaping_, clock_);
  }

  // Empties the channel, so each call returns only the drafts sent since the previous call. An
  // event of another kind would make std::get throw and fail the test.
  std::vector<std::string> drafts() {
    std::vector<std::string> texts;
    while (auto event = received_.try_recv()) texts.push_back(std::get<Event::Draft>(event->value).target);
    return texts;
  }

  base::ManualClock clock_;
  testing::FakeDraftText shaping_;
  base::Sender<Event> events_;
  base::Receiver<Event> received_;
};

TEST_F(DraftSinkTest, SendsAtMostOneDraftEvery800Milliseconds) {
  auto push = sink();
  push(" \uC88B\uC740");
  clock_.advance(300ms);
  push(" \uC544\uCE68");
  EXPECT_EQ(drafts(), std::vector<std::string>{"\uC88B\uC740"});
  clock_.advance(499ms);
  // At 799 ms no draft goes out, but the piece still joins the text, which is why the draft at 800
  // ms holds all four pieces.
  push("\uC785");
  EXPECT_TRUE(drafts().empty());
  clock_.advance(1ms);  // 800 ms after the first draft
  push("\uB2C8\uB2E4");
  EXPECT_EQ(drafts(), std::vector<std::string>{"\uC88B\uC740 \uC544\uCE68\uC785\uB2C8\uB2E4"});
}

TEST_F(DraftSinkTest, TheEventCarriesTheLineAndItsSettings) {
  auto push = sink();
  push("hi ");
  auto event = received_.try_recv();
  ASSERT_TRUE(event);
  const auto& draft = std::get<Event::Draft>(event->value);
  EXPECT_EQ(draft.id, 9u);
  EXPECT_EQ(draft.source, "Good morning");
  EXPECT_EQ(draft.target, "hi");
  EXPECT_EQ(draft.masked, (Masking{.count = 2, .unit = MaskUnit::Chars}));
  EXPECT_EQ(draft.lang, (Lang{.source = "en", .target = "ko"}));
  EXPECT_FALSE(draft.speaker);
  EXPECT_FALSE(draft.delay_ms);
}

TEST_F(DraftSinkTest, ADraftThatBeginsLikeTheLastOneIsNotSent) {
  shaping_.clip = 4;
  auto push = sink();
  push("abcd");
  clock_.advance(900ms);
  push("ef");  // "abcdef": the same first four bytes
  EXPECT_EQ(drafts(), std::vector<std::string>{"abcd"});
  clock_.advance(900ms);
  // The interval is long over here; what holds this draft back is the comparison with the sent
  // "abcd", not with the suppressed "abcdef".
  push("!");
  EXPECT_TRUE(drafts().empty());
}

TEST_F(DraftSinkTest, NothingWhileDraftsAreOffAndNothingForBlankText) {
  auto off = sink(false);
  off("hello");
  // Pieces that arrive while drafts are off are not even collected.
  EXPECT_TRUE(off.text().empty());
  auto on = sink();
  on("  ");
  EXPECT_TRUE(drafts().empty());
  on("x");  // the blank start did not use up the interval
  EXPECT_EQ(drafts(), std::vector<std::string>{"x"});
}

TEST_F(DraftSinkTest, ASinkWhoseReaderIsGoneKeepsGoing) {
  received_.reset();
  auto push = sink();
  push("a");
  // The draft is recorded as the last one although its send failed.
  EXPECT_EQ(push.last_draft(), "a");
}

}  // namespace
}  // namespace tavro::engine
