#include "os/preview/preview_script.h"

#include <future>
#include <set>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "core/app.h"
#include "core/testing/test_app.h"
#include "engine_host/testing/recording_followers.h"

namespace tavro::app::os {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

std::vector<PreviewEntry> sample(std::uint64_t base) {
  PreviewScript script(base);
  preview_sample_meeting(script);
  return script.entries();
}

// what: the payload's kind, with the notice's or state's word.
std::string what(const json& payload) {
  const std::string kind = payload.at("kind");
  if (kind == "notice") return "notice " + payload.at("notice").get<std::string>();
  if (kind == "state") return "state " + payload.at("state").get<std::string>();
  return kind;
}

// The ids of the lines the payloads name ("id" of the caption kinds, "line" of the speakers' kinds).
std::set<std::uint64_t> named_lines(const std::vector<PreviewEntry>& entries) {
  std::set<std::uint64_t> ids;
  for (const PreviewEntry& e : entries) {
    for (const char* key : {"id", "line"}) {
      if (e.payload.contains(key) && e.payload.at(key).is_number_unsigned())
        ids.insert(e.payload.at(key).get<std::uint64_t>());
    }
  }
  return ids;
}

TEST(PreviewScript, EachStepPlaysAtTheSumOfTheDelaysSoFar) {
  PreviewScript script(0);
  script.step(0, json{{"kind", "a"}});
  script.step(800, json{{"kind", "b"}});
  script.step(0, json{{"kind", "c"}});
  script.step(1500, engine::Event{engine::Event::Music{}});
  std::vector<std::uint64_t> at;
  for (const PreviewEntry& e : script.entries()) at.push_back(e.at_ms);
  EXPECT_EQ(at, (std::vector<std::uint64_t>{0, 800, 800, 2300}));
  EXPECT_EQ(script.entries().back().payload, (json{{"kind", "music"}}));
}

TEST(PreviewScript, TheSampleMeetingsStepsInOrderAndOnTime) {
  // Each step: its kind and its delay after the one before.
  const std::pair<const char*, std::uint64_t> steps[] = {
      {"state loading", 0},           // 1
      {"notice no-cuda-build", 800},  //
      {"notice accelerator-unavailable", 800},
      {"notice recognition-on-cpu", 800},
      {"notice recognition-on", 0},  // 5
      {"state loading", 800},
      {"state listening", 1500},
      {"notice translation-warming", 0},
      {"partial", 800},
      {"partial", 500},  // 10
      {"notice translation-ready", 700},
      {"offer-speakers", 0},
      {"offer-whisper", 0},
      {"partial", 2500},
      {"partial", 500},  // 15
      {"draft", 300},
      {"partial", 500},
      {"line", 700},
      {"also", 100},
      {"partial", 3000},  // 20
      {"draft", 400},
      {"partial", 600},
      {"draft", 400},
      {"line", 900},
      {"partial", 3500},  // 25
      {"line", 900},
      {"speaker-name", 200},
      {"partial", 3500},
      {"line", 900},
      {"name-called", 100},  // 30
      {"partial", 4000},
      {"line", 800},
      {"partial", 3500},
      {"line", 900},
      {"partial", 3500},  // 35
      {"discard", 800},
      {"music", 1000},
      {"notice other-language", 1500},
      {"notice language-detected", 2500},
      {"notice reverse-unheard", 1500},  // 40
      {"notes", 1000},
      {"notes-translated", 200},
      {"slide", 800},
      {"slide", 1500},
  };
  const std::vector<PreviewEntry> got = sample(100);
  ASSERT_EQ(got.size(), std::size(steps));
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    at += steps[i].second;
    EXPECT_EQ(what(got[i].payload), steps[i].first) << "step " << i + 1;
    EXPECT_EQ(got[i].at_ms, at) << "step " << i + 1;
  }
  EXPECT_EQ(got.back().at_ms, 49'200u);
}

TEST(PreviewScript, TwoRunsWithDifferentBasesNameDifferentLines) {
  const std::set<std::uint64_t> first = named_lines(sample(0));
  const std::set<std::uint64_t> second = named_lines(sample(1000));
  EXPECT_EQ(first, (std::set<std::uint64_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(second, (std::set<std::uint64_t>{1001, 1002, 1003, 1004, 1005, 1006, 1007}));
  const json notes = sample(1000)[40].payload;
  EXPECT_EQ(notes.dump().find("\"line\":2,"), std::string::npos) << "the notes name lines by the base too";
}

TEST(PreviewScript, TheStepsThatCarryTheSamplesPoints) {
  const std::vector<PreviewEntry> got = sample(10);
  const auto step = [&](std::size_t n) { return got.at(n - 1).payload; };
  // The accelerators by their display words.
  EXPECT_EQ(step(3).at("wanted"), "CUDA (GPU 0)");
  EXPECT_EQ(step(3).at("used"), "DirectML");
  EXPECT_EQ(step(3).at("error"), "preview: CUDA is not installed");
  EXPECT_EQ(step(5).at("accelerator"), "CPU");
  EXPECT_EQ(step(7).at("device"), "Preview (no audio)");

  EXPECT_EQ(step(9).at("source"), "Good");
  EXPECT_EQ(step(9).at("tail"), "morning");
  EXPECT_EQ(step(18).at("target"), "여러분, 좋은 아침입니다. 시작하겠습니다.");
  EXPECT_EQ(step(18).at("lang"), (json{{"source", "en"}, {"target", "ko"}}));
  EXPECT_EQ(step(19).at("lang"), "ja");
  EXPECT_EQ(step(19).at("id"), 11);
  // The translation dropped 4.5 million: the one number entry of line 2.
  EXPECT_EQ(step(24).at("numbers"), json::array({"4.5 million"}));
  EXPECT_EQ(step(18).at("numbers"), json::array());
  EXPECT_EQ(step(27).at("speaker"), 2);
  EXPECT_EQ(step(27).at("name"), "Tobin Marsh (토빈 마시)");
  EXPECT_EQ(step(30).at("name"), "Wren");
  EXPECT_EQ(step(32).at("nuance").at("phrase"), "an interesting idea");
  EXPECT_TRUE(step(32).at("nuance").at("note").get<std::string>().starts_with("미국 회의에서"));
  EXPECT_TRUE(step(18).at("nuance").is_null());
  EXPECT_EQ(step(34).at("overlapping"), true);
  EXPECT_EQ(step(18).at("overlapping"), false);
  EXPECT_FALSE(step(35).contains("speaker") && !step(35).at("speaker").is_null()) << "line 7 has no speaker";
  EXPECT_EQ(step(36).at("id"), 17);

  const json translated = step(42);
  EXPECT_EQ(translated.at("language"), "en");
  EXPECT_EQ(translated.at("from"), "ko");
  EXPECT_EQ(translated.at("texts").size(), 6u);
  EXPECT_EQ(translated.at("texts").at(5), json::array({"금요일", "Friday"}));
  const json slide = step(43);  // held: a loop over a member of the step's temporary would outlive it
  EXPECT_EQ(slide.at("lines").size(), 3u);
  for (const json& line : slide.at("lines")) EXPECT_TRUE(line.at(1).is_null()) << line;
  EXPECT_EQ(slide.at("lines").at(0).at(0), "(Preview) Q3 Platform Review");
  EXPECT_EQ(step(44).at("lines").at(1),
            json::array({"Revenue grew 12% to $2.4M", "매출이 12% 늘어 240만 달러가 됐어요", true}));
  EXPECT_EQ(step(44).at("language"), "ko");
  EXPECT_EQ(step(44).at("from"), "en");
}

struct PreviewSampleTest : ::testing::Test {
  PreviewSampleTest() { t.make_with(settings::settings_default()); }

  app::core::testing::TestApp t;
  engine_host::testing::RecordingFollowers followers;
  app::core::EventFollowers events = followers.events();
  engine::SharedFlag stop = std::make_shared<std::atomic<bool>>(false);
  app::core::Guarded<std::optional<json>> last_state;
  std::atomic<std::uint64_t> last_line{0};
};

TEST_F(PreviewSampleTest, PlayedOnTheManualClockEveryPayloadGoesOutInOrderAndOnTime) {
  const std::vector<PreviewEntry> script = sample(50);
  auto played = std::async(std::launch::async, [&] {
    const engine::SharedFlag flags[] = {stop};
    return preview_play(*t.app, events, flags, last_state, last_line, script);
  });
  const auto emitted = [&] { return t.emitter.sent().size(); };
  std::uint64_t now = 0;
  std::size_t due = 0;
  while (due < script.size()) {
    const std::uint64_t at = script[due].at_ms;
    if (at > now) {
      t.clock.await_waiters(1);
      t.clock.advance(std::chrono::milliseconds(at - 1 - now));
      t.clock.await_waiters(1);
      ASSERT_EQ(emitted(), due) << "nothing early, at " << at - 1 << " ms";
      t.clock.advance(1ms);
      now = at;
    }
    while (due < script.size() && script[due].at_ms == at) ++due;
    ASSERT_TRUE(base::testing::eventually([&] { return emitted() == due; })) << "at " << at << " ms";
  }
  stop->store(true);
  t.clock.advance(kPreviewStep);
  EXPECT_EQ(played.get(), script[40].payload) << "the notes";

  const auto sent = t.emitter.sent();
  ASSERT_EQ(sent.size(), 44u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].event, "engine");
    json want = script[i].payload;
    if (what(want) == "state listening") want["languages"] = sent[i].payload.at("languages");
    if (sent[i].payload.contains("video_language")) want["video_language"] = sent[i].payload.at("video_language");
    EXPECT_EQ(sent[i].payload, want) << "step " << i + 1;
  }
  EXPECT_EQ(last_line.load(), 56u);
}

}  // namespace
}  // namespace tavro::app::os
