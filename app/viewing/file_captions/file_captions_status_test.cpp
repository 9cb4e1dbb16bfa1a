#include "viewing/file_captions/file_captions_status.h"

#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavro::app::viewing {
namespace {

using nlohmann::json;

TEST(FileCaptionsStatusJson, WritesEveryKeyWithAbsentAndNonFiniteValuesAsNull) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    FileCaptionsStatus status;
    json expected;
  };
  const Case cases[] = {
      {"before any run",
       {},
       {{"cues", 0},
        {"done", 0.0},
        {"elapsed", 0.0},
        {"error", nullptr},
        {"id", nullptr},
        {"left", nullptr},
        {"seconds", nullptr},
        {"state", ""}}},
      {"a run in progress",
       {.state = FileCaptionsState::Running,
        .done = 12.5,
        .seconds = 300.0,
        .cues = 7,
        .id = "tavro-subtitles-1700000000000",
        .elapsed = 4.25,
        .left = 90.0},
       {{"cues", 7},
        {"done", 12.5},
        {"elapsed", 4.25},
        {"error", nullptr},
        {"id", "tavro-subtitles-1700000000000"},
        {"left", 90.0},
        {"seconds", 300.0},
        {"state", "running"}}},
      {"a failed run with numbers that are not finite",
       {.state = FileCaptionsState::Failed,
        .done = kNan,
        .seconds = kInf,
        .error = "unsupported",
        .elapsed = -kInf,
        .left = kNan},
       {{"cues", 0},
        {"done", nullptr},
        {"elapsed", nullptr},
        {"error", "unsupported"},
        {"id", nullptr},
        {"left", nullptr},
        {"seconds", nullptr},
        {"state", "failed"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const json written = file_captions_status_json(c.status);
    EXPECT_EQ(written, c.expected);
    EXPECT_EQ(json::parse(written.dump()), c.expected);  // a valid JSON text, in key order
  }
}

}  // namespace
}  // namespace tavro::app::viewing
