#include "engine/publish/line_offers.h"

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
    auto [tx, rx] = base::unbounded_channel<SecondPassJob>();
    const std::vector<TermRecord> terms = {{.source = "ROI", .target = "투자 수익률"}};
    EXPECT_EQ(second_pass_offer(&tx, c.line, terms, Instant{.seconds = 9}), c.sent) << c.what;
    auto job = rx.try_recv();
    EXPECT_EQ(job.has_value(), c.sent) << c.what;
    if (job) {
      EXPECT_EQ(job->terms, terms);
    }
  }
  EXPECT_FALSE(second_pass_offer(nullptr, good, {}, Instant{}));
}

TEST(RefineOffer, SendsOnlyInRefinementModeOne) {
  auto [tx, rx] = base::unbounded_channel<RefineJob>();
  EXPECT_FALSE(refine_offer(&tx, Event::Line{.id = 1, .refine = 0}));
  EXPECT_FALSE(refine_offer(&tx, Event::Line{.id = 2, .refine = 3}));
  EXPECT_TRUE(refine_offer(&tx, Event::Line{.id = 3, .source = "a", .target = "b", .refine = 1}));
  auto job = rx.try_recv();
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->line_id, 3u);
  EXPECT_EQ(job->target, "b");
  EXPECT_FALSE(rx.try_recv().has_value());
  EXPECT_FALSE(refine_offer(nullptr, Event::Line{.refine = 1}));
}

}  // namespace
}  // namespace tavro::engine
