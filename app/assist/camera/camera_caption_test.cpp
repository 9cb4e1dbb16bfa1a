#include "assist/camera/camera_caption.h"

#include <memory>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assist/camera/camera_state.h"
#include "assist/testing/fake_camera_writer.h"
#include "core/app.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"
#include "settings/record.h"

namespace tavro::app::assist {
namespace {

using nlohmann::json;

TEST(CameraCaption, WhatEachEventAsks) {
  using nlohmann::json;
  struct Row {
    json payload;
    std::optional<CameraCaption> asked;
  };
  const Row rows[] = {
      {{{"kind", "line"}, {"target", "Hello there"}}, CameraCaption{"Hello there"}},
      {{{"kind", "line"}, {"target", "  Hello there\u3000"}}, CameraCaption{"Hello there"}},
      {{{"kind", "line"}, {"target", ""}}, CameraCaption{}},
      {{{"kind", "line"}, {"target", " \t "}}, CameraCaption{}},
      {{{"kind", "line"}, {"target", 5}}, CameraCaption{}},
      {{{"kind", "draft"}, {"target", "one two  three four"}, {"masked", 2}}, CameraCaption{"one two"}},
      {{{"kind", "draft"}, {"target", "one two"}}, CameraCaption{"one two"}},
      {{{"kind", "draft"}, {"target", "one two"}, {"masked", 9}}, std::nullopt},
      {{{"kind", "draft"}, {"target", "  "}}, std::nullopt},
      {{{"kind", "state"}, {"state", "listening"}}, std::nullopt},
      {{{"kind", "state"}, {"state", "stopped"}}, CameraCaption{}},
      {{{"kind", "notice"}}, std::nullopt},
      {json::array(), std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(camera_caption_of(row.payload), row.asked) << row.payload.dump();
}

TEST(CameraCaptionEvent, ReachesOnlyARunningWriter) {
  core::testing::TestApp t;
  core::App& app = t.make_with(settings::settings_default());
  camera_caption_event(app.state(), {{"kind", "line"}, {"target", "lost"}});  // no writer: nothing
  int stops = 0;
  auto writer = std::make_shared<testing::FakeCameraWriter>(stops);
  camera_state(app.state()).writer.replace(writer);
  camera_caption_event(app.state(), {{"kind", "draft"}, {"target", "a b c d"}, {"masked", 2}});
  camera_caption_event(app.state(), {{"kind", "state"}, {"state", "listening"}});
  camera_caption_event(app.state(), {{"kind", "state"}, {"state", "idle"}});
  EXPECT_THAT(writer->painted, ::testing::ElementsAre("a b", "<clear>"));
  camera_state(app.state()).writer.replace(nullptr);  // let go while the count lives
}

}  // namespace
}  // namespace tavro::app::assist
