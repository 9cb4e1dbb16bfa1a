/*
 * Sends a reason through the callback and expects it back as a speakers-unavailable event, then
 * calls the callback again once the receiver is gone.
 */
#include "engine/speakers/speakers_notice.h"

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(SpeakersNotice, SendsTheReasonAndOutlivesTheApplication) {
  auto [events, events_rx] = base::unbounded_channel<Event>();
  auto notice = notice_speakers_unavailable(std::move(events));
  notice("the speaker model could not be read");
  auto event = events_rx.try_recv();
  ASSERT_TRUE(event);
  EXPECT_EQ(*event, notice_event(Notice::SpeakersUnavailable{.reason = "the speaker model could not be read"}));

  // The callback still holds its sender, so the next call meets a closed channel.
  events_rx.reset();  // the application is gone
  notice("again");    // dropped, without a fault
}

}  // namespace
}  // namespace tavro::engine
