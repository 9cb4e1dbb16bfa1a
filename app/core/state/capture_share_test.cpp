#include "core/state/capture_share.h"

#include <gtest/gtest.h>

#include "core/state/kept_lines.h"

namespace tavro::app::core {
namespace {

TEST(CaptureShare, ANewShareHasItsKindAndNothingKept) {
  const CaptureShare share = capture_share_new(2);
  EXPECT_EQ(share.kind, 2);
  EXPECT_EQ(share.opens->load(), 0u);
  EXPECT_EQ(share.reuses->load(), 0u);
  EXPECT_EQ(share.capture->copy(), nullptr);
}

TEST(CaptureShare, ClearingEmptiesTheSlotForEveryClone) {
  const CaptureShare share = capture_share_new(0);
  const CaptureShare clone = share;
  auto kept = std::make_shared<KeptCapture>();
  std::weak_ptr<KeptCapture> watch = kept;
  share.capture->replace(std::move(kept));
  capture_share_clear(clone);
  EXPECT_EQ(share.capture->copy(), nullptr);
  EXPECT_TRUE(watch.expired());
}

TEST(CaptureShare, TheKindIsTheAudioSourcesKind) {
  engine::SessionConfig config;
  config.audio_source.kind = engine::AudioSourceKind::App;
  EXPECT_EQ(capture_kind_of(config), 2);
  config.audio_source.kind = engine::AudioSourceKind::Phones;
  EXPECT_EQ(capture_kind_of(config), 6);
}

TEST(KeptLines, ANewRunEmptiesTheStore) {
  KeptLines kept;
  EXPECT_EQ(kept_lines_next_run(kept), 1u);
  kept.lines[4] = nlohmann::json{{"kind", "line"}, {"id", 4}};
  EXPECT_EQ(kept_lines_next_run(kept), 2u);
  EXPECT_TRUE(kept.lines.empty());
}

}  // namespace
}  // namespace tavro::app::core
