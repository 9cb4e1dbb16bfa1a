/*
 * Checks the three offers against unbounded channels whose receiving ends the tests hold, so that
 * both the returned value and what arrived can be compared. The tables start from one line that is
 * accepted and change a single property per row, which ties each refusal to that property. Closing
 * the receiver stands for a consumer that has gone.
 */
#include "engine/publish/line_offers.h"

#include <chrono>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(SecondPassOffer, OnlyATranslatedLineOfTwoLanguagesWithoutRefinementIsSent) {
  struct Case {
    const char* what;
    Event::Line line;
    bool sent;
  };
  const Event::Line good{.source = "Hello.", .target = "안녕하세요.", .pair = {"en", "ko"}, .checked = true};
  // Copies the good line and applies one change to the copy, so the rows stay independent of each
  // other.
  auto with = [&](auto change) {
    Event::Line line = good;
    change(line);
    return line;
  };
  const std::vector<Case> cases = {
      {"translated", good, true},
      {"refinement mode set", with([](Event::Line& l) { l.refine = 3; }), false},
      {"failed", with([](Event::Line& l) { l.error = "translation is restarting"; }), false},
      {"source kept", with([](Event::Line& l) { l.untranslated = true; }), false},
      {"empty text", with([](Event::Line& l) { l.source.clear(); }), false},
      {"one language", with([](Event::Line& l) {
         l.pair = {"ko", "ko"};
       }),
       false},
  };
  for (const Case& c : cases) {
    // A new channel per row, so a job left by one row cannot be received in the next.
    auto [tx, rx] = base::unbounded_channel<SecondPassJob>();
    const std::vector<translate::GlossaryEntry> terms = {{.source = "ROI", .target = "투자 수익률"}};
    EXPECT_EQ(second_pass_offer(&tx, c.line, terms, Instant{.seconds = 9}), c.sent) << c.what;
    auto job = rx.try_recv();
    EXPECT_EQ(job.has_value(), c.sent) << c.what;
    if (job) {
      EXPECT_EQ(job->terms, terms);
    }
  }
  // Without a channel even the acceptable line is refused, and nothing is dereferenced.
  EXPECT_FALSE(second_pass_offer(nullptr, good, {}, Instant{}));
}

// A line the device refinement would take, and the request it would get.
const Event::Line kRefinable{.id = 3, .source = "Hello.", .target = "안녕하세요.", .pair = {"en", "ko"}};
const std::vector<translate::ChatMessage> kMessages = {{"Translate.", translate::ChatRole::System},
                                                       {"Hello.", translate::ChatRole::User}};

// Applies one change to a copy of kRefinable; the constant itself stays as the accepted case.
Event::Line refinable_with(const std::function<void(Event::Line&)>& change) {
  Event::Line line = kRefinable;
  change(line);
  return line;
}

TEST(RefineSend, OnlyADeviceTranslationIntoAnotherLanguageIsSentAndCounted) {
  struct Case {
    const char* what;
    Event::Line line;
    bool sent;
  };
  // The blank target holds a plain space and an ideographic one, so trimming ASCII spaces alone
  // would let the row through.
  const std::vector<Case> cases = {
      {"from the device", kRefinable, true},
      {"refinement mode does not matter", refinable_with([](Event::Line& l) { l.refine = 3; }), true},
      {"from the cloud", refinable_with([](Event::Line& l) { l.via = LineVia::Cloud; }), false},
      {"already retranslated", refinable_with([](Event::Line& l) { l.via = LineVia::Retranslated; }), false},
      {"failed", refinable_with([](Event::Line& l) { l.error = "translation is restarting"; }), false},
      {"untranslated", refinable_with([](Event::Line& l) { l.untranslated = true; }), false},
      {"blank target", refinable_with([](Event::Line& l) { l.target = " \u3000"; }), false},
      {"one language", refinable_with([](Event::Line& l) {
         l.pair = {"en", "en"};
       }),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto [tx, rx] = base::unbounded_channel<RefineRequest>();
    // Each link starts with its own counter at 0, so the expected count is 1 after a send and 0
    // after a refusal.
    RefineLink link{.sender = std::move(tx)};
    const base::SteadyTime at = base::SteadyTime{} + std::chrono::seconds(7);
    EXPECT_EQ(refine_send(&link, c.line, kMessages, at), c.sent);
    EXPECT_EQ(link.in_flight->load(), c.sent ? 1u : 0u);
    auto request = rx.try_recv();
    ASSERT_EQ(request.has_value(), c.sent);
    if (request) {
      // The whole request is compared, so the line, the messages and the time must all arrive
      // unchanged.
      EXPECT_EQ(*request, (RefineRequest{.line = c.line, .messages = kMessages, .requested_at = at}));
    }
  }
  EXPECT_FALSE(refine_send(nullptr, kRefinable, kMessages, {}));
}

TEST(RefineSend, AFailedSendTakesItsCountBack) {
  auto [tx, rx] = base::unbounded_channel<RefineRequest>();
  RefineLink link{.sender = std::move(tx)};
  // Starting from 2 tells a count taken back (2, 3, 2) from one reset to 0.
  link.in_flight->store(2);  // two requests the thread still works on
  rx.reset();                // the thread is gone
  EXPECT_FALSE(refine_send(&link, kRefinable, kMessages, {}));
  EXPECT_EQ(link.in_flight->load(), 2u);
}

TEST(CloudRefineSend, OnlyACloudTranslationIsSent) {
  auto [tx, rx] = base::unbounded_channel<RefineRequest>();
  const Event::Line cloud = refinable_with([](Event::Line& l) { l.via = LineVia::Cloud; });
  EXPECT_FALSE(cloud_refine_send(&tx, kRefinable, kMessages, {}));
  // Fallback is also a set via, so this call shows that the value is compared and not only its
  // presence.
  EXPECT_FALSE(
      cloud_refine_send(&tx, refinable_with([](Event::Line& l) { l.via = LineVia::Fallback; }), kMessages, {}));
  EXPECT_FALSE(cloud_refine_send(nullptr, cloud, kMessages, {}));
  EXPECT_TRUE(cloud_refine_send(&tx, cloud, kMessages, {}));
  auto request = rx.try_recv();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->line, cloud);
  EXPECT_EQ(request->messages, kMessages);
  // The three refused calls sent nothing: the queue held just the one accepted request.
  EXPECT_FALSE(rx.try_recv().has_value());
  rx.reset();
  EXPECT_FALSE(cloud_refine_send(&tx, cloud, kMessages, {}));
}

}  // namespace
}  // namespace tavro::engine
