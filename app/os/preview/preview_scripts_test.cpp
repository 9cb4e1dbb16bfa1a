#include "os/preview/preview_scripts.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine_host/payloads/event_decode.h"
#include "settings/languages/languages.h"

namespace tavro::app::os {
namespace {

using nlohmann::json;

// Step: a payload's kind (with its notice's or state's word) and its delay after the step before.
using Step = std::pair<std::string, std::uint64_t>;

std::string step_what(const json& payload) {
  const std::string kind = payload.at("kind");
  if (kind == "notice") return "notice " + payload.at("notice").get<std::string>();
  if (kind == "state") return "state " + payload.at("state").get<std::string>();
  return kind;
}

// steps_of: the steps of `entries`, the first's delay counted from `at`.
std::vector<Step> steps_of(std::span<const PreviewEntry> entries, std::uint64_t at = 0) {
  std::vector<Step> steps;
  for (const PreviewEntry& e : entries) {
    steps.emplace_back(step_what(e.payload), e.at_ms - at);
    at = e.at_ms;
  }
  return steps;
}

settings::Settings with(const char* caption_language, const char* profile, const char* source = "en") {
  settings::Settings settings;
  settings.caption_language = caption_language;
  settings.profile = profile;
  settings.meeting_language = source;
  return settings;
}

// A script a page could read: every payload decodes as the engine event it was made from.
void expect_decodes(std::span<const PreviewEntry> entries, std::set<std::string> written) {
  for (const PreviewEntry& e : entries) {
    const std::string kind = step_what(e.payload);
    if (written.contains(kind)) continue;
    EXPECT_TRUE(engine_host::event_from_payload(e.payload).has_value()) << e.payload.dump();
  }
}

TEST(PreviewSameLanguageScript, FourLinesCaptionedAsHeardThenTheEnd) {
  std::vector<Step> golden = {{"state loading", 0}, {"notice recognition-on", 1200}, {"state listening", 300}};
  for (int n = 1; n <= 4; ++n) golden.insert(golden.end(), {{"partial", 3200}, {"draft", 0}, {"line", 1800}});
  golden.emplace_back("state failed", 6000);

  for (const bool korean : {false, true}) {
    SCOPED_TRACE(korean ? "Korean" : "English");
    const PreviewScript script = preview_meeting_script(with("same", "meeting", korean ? "ko" : "en"), 300);
    EXPECT_EQ(steps_of(script.entries()), golden);
    expect_decodes(script.entries(), {});
    std::vector<json> lines;
    for (const PreviewEntry& e : script.entries())
      if (e.payload.at("kind") == "line") lines.push_back(e.payload);
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(lines[i].at("id"), 301 + i);
      EXPECT_EQ(lines[i].at("source"), lines[i].at("target")) << "captions in the language heard";
      EXPECT_EQ(lines[i].at("speaker"), i % 2 == 0 ? 1 : 2);
    }
    EXPECT_EQ(lines[0].at("source"),
              korean ? "안녕하세요, 여러분. 회의 시작할게요." : "Good morning, everyone. Let's get started.");
    EXPECT_NE(lines[3].dump().find(korean ? "분기" : "quarterly"), std::string::npos);
    EXPECT_EQ(script.entries().back().payload.at("error"), kPreviewEnded);
  }
}

TEST(PreviewMeetingScript, TheSampleMeetingUnlessCaptionsAreInTheLanguageHeardOutsideATalk) {
  const std::pair<settings::Settings, bool> cases[] = {
      {with("same", "meeting"), true},
      {with("same", "viewing"), true},
      {with("same", "talk"), false},
      {with("translated", "meeting"), false},
  };
  for (const auto& [settings, same] : cases) {
    const std::size_t steps = preview_meeting_script(settings, 0).entries().size();
    EXPECT_EQ(steps == 16, same) << settings.caption_language << " " << settings.profile;
  }
}

TEST(PreviewSampleMeeting, TheSecondHalfInOrderAndOnTime) {
  PreviewScript first(500);
  preview_sample_meeting(first);
  const PreviewScript whole = preview_meeting_script(with("translated", "meeting"), 500);
  ASSERT_GT(whole.entries().size(), first.entries().size());
  const std::span<const PreviewEntry> rest = std::span(whole.entries()).subspan(first.entries().size());
  const std::vector<Step> golden = {
      {"notice translation-restarting", 2500},
      {"line", 1500},  // 8, untranslated
      {"notice translation-restored", 2500},
      {"line", 3000},  // 9
      {"notice translation-unavailable", 3000},
      {"line", 1500},  // 10, untranslated
      {"notice translation-restored", 3000},
      {"line", 3000},  // 11
      {"line", 2500},  // 11, better
      {"notice cloud-unreachable", 2000},
      {"notice cloud-fallback", 0},
      {"line", 2000},  // 12
      {"notice cloud-restored", 2500},
      {"notice cloud-hours-used", 2500},
      {"notice cloud-not-included", 2500},
      {"notice cloud-in-use", 2500},
      {"notice cloud-too-many-sessions", 2500},
      {"notice cloud-unavailable", 2500},
      {"notice speakers-unavailable", 2500},
      {"notice separation-off", 2500},
      {"notice recognition-skipped", 2500},
      {"notice audio-dropped", 2500},
      {"notice recognition-reloaded", 2500},
      {"notice recognizer-replaced", 2500},
      {"notice translation-speed", 2500},
      {"notice falling-behind", 2500},
      {"notice caught-up", 2500},
      {"notice drafts-back", 2500},
      {"notice app-audio", 2500},
      {"notice app-audio", 2500},
      {"notice no-sound", 2500},
      {"notice no-sound", 4000},
      {"notice speech-held", 2500},
      {"notice speech-held", 4000},
      {"notice cpu-recognition-slow", 1500},
      {"notice cpu-translation-slow", 1500},
      {"notice whisper-unavailable", 2500},
      {"notice reverse-unheard", 1500},
      {"state waiting", 2500},
      {"state listening", 3000},
      {"line", 3000},  // 13
      {"line", 3500},  // 14
      {"line", 3500},  // 15
      {"line", 4000},  // 16
      {"line", 4500},  // 17
      {"state failed", 6000},
  };
  EXPECT_EQ(steps_of(rest, first.entries().back().at_ms), golden);
  expect_decodes(rest, {"notice cloud-hours-used", "notice cloud-not-included", "notice cloud-in-use",
                        "notice cloud-too-many-sessions", "notice speech-held", "notice cpu-recognition-slow",
                        "notice cpu-translation-slow", "notice whisper-unavailable"});

  std::vector<std::uint64_t> ids;
  for (const PreviewEntry& e : rest)
    if (e.payload.at("kind") == "line") ids.push_back(e.payload.at("id"));
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{508, 509, 510, 511, 511, 512, 513, 514, 515, 516, 517}));
  // The texts standing for the program's own output say they are a preview.
  for (const PreviewEntry& e : rest) {
    for (const char* key : {"reason", "error"}) {
      const auto text = e.payload.find(key);
      if (text == e.payload.end() || !text->is_string()) continue;
      const std::string said = *text;
      if (said.find(' ') == std::string::npos) continue;  // a reason's word, no text
      EXPECT_TRUE(said.starts_with("preview:") || said.starts_with("live:")) << e.payload.dump();
    }
  }
}

TEST(PreviewSampleMeeting, TroubleLinesCarryWhatThePagesFlag) {
  const PreviewScript whole = preview_meeting_script(with("translated", "meeting"), 0);
  std::vector<json> lines;
  for (const PreviewEntry& e : whole.entries())
    if (e.payload.at("kind") == "line") lines.push_back(e.payload);
  auto line = [&](std::uint64_t id) {
    json last;
    for (const json& l : lines)
      if (l.at("id") == id) last = l;
    return last;
  };
  EXPECT_EQ(line(8).at("untranslated"), true);
  EXPECT_EQ(line(8).at("target"), "");
  EXPECT_EQ(line(11).at("target"), "5분간 쉬었다가 하겠습니다.") << "the better translation comes last";
  EXPECT_EQ(line(13).at("negation_flipped"), true);
  EXPECT_NE(line(12).dump().find("렌"), std::string::npos) << "the colleague's Korean name";
  EXPECT_FALSE(line(15).at("jargon").empty());
}

TEST(PreviewMyLines, FourOwnLinesWithTheirDelays) {
  const PreviewScript script = preview_my_lines();
  const std::vector<Step> golden = {
      {"state loading", 0}, {"state listening", 900}, {"partial", 1800}, {"draft", 600},
      {"line", 1400},       {"line", 3500},           {"partial", 4500}, {"draft", 600},
      {"line", 1400},       {"partial", 4500},        {"draft", 600},    {"line", 1400},
  };
  EXPECT_EQ(steps_of(script.entries()), golden);
  expect_decodes(script.entries(), {});
  const json english = script.entries()[5].payload;
  EXPECT_EQ(english.at("id"), 2);
  EXPECT_EQ(english.at("source"), "Sounds good.");
  EXPECT_EQ(english.at("target"), "Sounds good.");
  EXPECT_EQ(script.entries()[4].payload.at("target"), "Good morning. Shall we start with today's schedule?");
}

// What my speech and speak-to-type play in preview mode: the same entries, each at its delay after the one
// before, so the last plays at the script's own last time.
TEST(PreviewMyLines, ThePreviewRunsPlayThemAtTheScriptsDelays) {
  const PreviewScript script = preview_my_lines();
  const std::vector<assist::ScriptedLine> lines = preview_my_scripted_lines();
  ASSERT_EQ(lines.size(), script.entries().size());
  base::Duration at{0};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    at += lines[i].delay;
    EXPECT_EQ(lines[i].record, script.entries()[i].payload) << i;
    EXPECT_EQ(at, std::chrono::milliseconds(script.entries()[i].at_ms)) << i;
  }
  EXPECT_EQ(lines.back().record.at("kind"), "line");
}

}  // namespace
}  // namespace tavro::app::os
