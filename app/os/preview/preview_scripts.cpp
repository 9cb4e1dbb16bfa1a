#include "os/preview/preview_scripts.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "runtime/accelerator.h"
#include "settings/languages/languages.h"

namespace tavro::app::os {
namespace {

using engine::Event;
using engine::Notice;
using engine::SessionStatus;
using nlohmann::json;

constexpr const char* kPreviewDevice = "Preview (no audio)";
// The made-up colleague the host hands over to, as the first half names her, and her Korean form.
constexpr const char* kColleague = "Wren";
constexpr const char* kColleagueKorean = "렌";

Event status(SessionStatus status) { return engine::status_event(std::move(status)); }
// The notices the engine has no event for, written as their payloads.
json notice_json(const char* name, json details = json::object()) {
  details["kind"] = "notice";
  details["notice"] = name;
  return details;
}
Event ended() { return status(SessionStatus::Failed{.code = "engine", .error = kPreviewEnded}); }

// English captioned into Korean, as the first half's lines are.
Event::Line sample_line(const PreviewScript& script, std::uint64_t n, std::string source, std::string target,
                        std::uint32_t speaker) {
  return caption_line_new(script.base(), n, std::move(source), std::move(target), speaker);
}

void translation_trouble(PreviewScript& script) {
  script.step(2500, preview_notice(Notice::TranslationRestarting{.reason = "preview: the translation server stopped"}));
  Event::Line version = sample_line(script, 8, "We'll ship version 2.3.1 next week.", "", 1);
  version.untranslated = true;
  script.step_line(1500, std::move(version));
  script.step(2500, preview_notice(Notice::TranslationRestored{}));
  script.step_line(3000, sample_line(script, 9, "Please keep it short.", "Please keep it short.", 2));
  script.step(
      3000, preview_notice(Notice::TranslationUnavailable{.error = "preview: the translation server could not start"}));
  Event::Line questions = sample_line(script, 10, "Any questions so far?", "", 1);
  questions.untranslated = true;
  script.step_line(1500, std::move(questions));
  script.step(3000, preview_notice(Notice::TranslationRestored{}));
  script.step_line(3000, sample_line(script, 11, "Let's take five minutes.", "5분 쉬죠.", 1));
  // The same line again, refined: its better translation replaces the first.
  Event::Line refined = sample_line(script, 11, "Let's take five minutes.", "5분간 쉬었다가 하겠습니다.", 1);
  refined.via = engine::LineVia::Refined;
  script.step_line(2500, std::move(refined));
}

void cloud_trouble(PreviewScript& script) {
  script.step(2000, preview_notice(Notice::CloudUnreachable{}));
  script.step(0, preview_notice(Notice::CloudFallback{.why = "timeout", .error = "live: no answer in time"}));
  Event::Line handover =
      sample_line(script, 12, "Wren, can you take it from here?", "렌, 여기서부터 맡아 줄 수 있어요?", 1);
  handover.glossary = {{.name = kColleague, .rendering = kColleagueKorean}};
  script.step_line(2000, std::move(handover));
  script.step(2500, preview_notice(Notice::CloudRestored{}));
  for (const char* name : {"cloud-hours-used", "cloud-not-included", "cloud-in-use", "cloud-too-many-sessions"})
    script.step(2500, notice_json(name));
  script.step(2500, preview_notice(Notice::CloudUnavailable{.reason = "preview: no cloud key"}));
}

void device_trouble(PreviewScript& script) {
  script.step(2500, preview_notice(Notice::SpeakersUnavailable{.reason = "preview: no speaker model"}));
  script.step(2500,
              preview_notice(Notice::SeparationOff{.slow = true, .error = "preview: this device cannot keep up"}));
  script.step(2500, preview_notice(Notice::RecognitionSkipped{.error = "preview: recognition failed"}));
  script.step(2500, preview_notice(Notice::AudioDropped{.frames = 12}));
  script.step(2500, preview_notice(Notice::RecognitionReloaded{.error = "preview: recognition kept failing"}));
  script.step(2500, preview_notice(Notice::RecognizerRetry{.error = "preview: the faster Korean recognizer stopped"}));
  // A slow tier is what the page offers the cloud for.
  script.step(2500, preview_notice(Notice::TranslationSpeed{.tier = engine::SpeedTier::Slow, .tokens_per_second = 4}));
  script.step(2500, preview_notice(Notice::FallingBehind{.drafts_off = true}));
  script.step(2500, preview_notice(Notice::CaughtUp{}));
  script.step(2500, preview_notice(Notice::DraftsBack{}));
  script.step(2500, preview_notice(Notice::AppAudio{.app = "Preview Player"}));
  script.step(2500, preview_notice(Notice::AppAudio{.app = "Preview Player", .alone = true}));
  script.step(2500, preview_notice(Notice::NoSound{.silent = false, .seconds = 10}));
  script.step(4000, preview_notice(Notice::NoSound{.silent = true, .seconds = 30}));
  script.step(2500, notice_json("speech-held", {{"held", true}, {"device", "Preview Speakers"}}));
  script.step(4000, notice_json("speech-held", {{"held", false}}));
  script.step(1500, notice_json("cpu-recognition-slow"));
  script.step(1500, notice_json("cpu-translation-slow", {{"build", "cuda13"}}));
  script.step(
      2500, notice_json("whisper-unavailable", {{"reason", "whisper-no-device"},
                                                {"error", "preview: no output device matched \"Preview Speakers\""}}));
  script.step(1500, preview_notice(Notice::ReverseUnheard{.language = "ko"}));
  script.step(2500, status(SessionStatus::Waiting{.reason = "preview: the microphone was unplugged"}));
  script.step(3000, status(SessionStatus::Listening{kPreviewDevice}));
}

void last_lines(PreviewScript& script) {
  Event::Line negation = sample_line(script, 13, "We can't ship it before Friday.", "금요일 전에 출시할 수 있어요.", 2);
  negation.negation_flipped = true;  // the translation lost the "not"
  script.step_line(3000, std::move(negation));
  script.step_line(
      3500, sample_line(script, 14, "That's all for the quarterly sync today.", "오늘 분기 회의는 여기까지예요.", 1));
  Event::Line churn = sample_line(script, 15, "Our LTV is up, but churn is still too high to break even this quarter.",
                                  "LTV는 올랐지만 이번 분기에 손익분기를 맞추기엔 이탈률이 아직 너무 높아요.", 2);
  churn.jargon = {{.term = "LTV", .said = "LTV", .shown = "LTV(고객 생애 가치)"},
                  {.term = "churn", .said = "churn", .shown = "이탈률"},
                  {.term = "break even", .said = "break even", .shown = "손익분기"}};
  script.step_line(3500, std::move(churn));
  Event::Line kpi = sample_line(script, 16, "Let's make it a KPI for the next QBR and get a pre-read out by EOW.",
                                "다음 QBR의 KPI로 삼고 이번 주 안에 사전 자료를 보내죠.", 1);
  kpi.jargon = {{.term = "KPI", .said = "KPI", .shown = "KPI"},
                {.term = "QBR", .said = "QBR", .shown = "QBR"},
                {.term = "EOW", .said = "EOW", .shown = "이번 주 안에"}};
  script.step_line(4000, std::move(kpi));
  // A number and an address of the ranges kept for examples, for the masking of personal data.
  script.step_line(4500, sample_line(script, 17, "You can reach me at 555-0100 or wren@example.com.",
                                     "555-0100이나 wren@example.com으로 연락 주세요.", 2));
}

struct SameLanguageLine {
  const char* first_part;
  const char* whole;
};

constexpr SameLanguageLine kEnglishLines[] = {
    {"Good morning, everyone.", "Good morning, everyone. Let's get started."},
    {"Revenue grew 12% to 4.5 million dollars", "Revenue grew 12% to 4.5 million dollars in the third quarter."},
    {"We can't ship it", "We can't ship it before Friday."},
    {"That's all for the", "That's all for the quarterly sync today."},
};
constexpr SameLanguageLine kKoreanLines[] = {
    {"안녕하세요, 여러분.", "안녕하세요, 여러분. 회의 시작할게요."},
    {"3분기 매출이 12% 늘어서", "3분기 매출이 12% 늘어서 450만 달러가 됐어요."},
    {"금요일 전에는", "금요일 전에는 출시할 수 없어요."},
    {"오늘 분기 회의는", "오늘 분기 회의는 여기까지예요."},
};

struct OwnLine {
  const char* partial;  // null: the line comes finished only
  const char* draft;
  const char* line;
  const char* translation;
  bool english = false;  // said in English: its translation is itself
};

constexpr OwnLine kOwnLines[] = {
    {"좋은 아침이에요.", "Good morning.", "좋은 아침이에요. 오늘 일정부터 볼까요?",
     "Good morning. Shall we start with today's schedule?"},
    {nullptr, nullptr, "Sounds good.", "Sounds good.", true},
    {"네, 릴리스 계획은", "Sure, the release plan", "네, 릴리스 계획은 금요일 오전까지 보내 드릴게요.",
     "Sure, I'll send you the release plan by Friday morning."},
    {"테스트가 하나 남아서", "One test is left,", "테스트가 하나 남아서 목요일에 다시 알려 드릴게요.",
     "One test is left, so I'll update you on Thursday."},
};

}  // namespace

PreviewScript preview_same_language_script(bool korean, std::uint64_t base) {
  const engine::Lang lang =
      korean ? engine::Lang{.source = "ko", .target = "ko"} : engine::Lang{.source = "en", .target = "en"};
  const std::string pack = lang.source + "-" + lang.target;
  PreviewScript script(base);
  script.step(0, status(SessionStatus::Loading{"speech recognition"}));
  script.step(1200, preview_notice(Notice::RecognitionOn{.accelerator = runtime::accelerator_fmt(runtime::Cpu{})}));
  script.step(300, status(SessionStatus::Listening{kPreviewDevice}));
  std::uint64_t n = 0;
  for (const SameLanguageLine& said : korean ? kKoreanLines : kEnglishLines) {
    ++n;
    const std::uint32_t speaker = n % 2 == 1 ? 1 : 2;
    const std::uint64_t id = script.line_id(n);
    script.step(3200, Event{Event::Partial{.id = id, .source = said.first_part, .speaker = speaker, .lang = lang}});
    script.step(0,
                Event{Event::Draft{
                    .id = id, .source = said.first_part, .target = said.first_part, .speaker = speaker, .lang = lang}});
    Event::Line line{
        .id = id, .source = said.whole, .target = said.whole, .lang = pack, .pair = lang, .speaker = speaker};
    if (n == 4) {
      const char* term = korean ? "분기" : "quarterly";
      line.jargon = {{.term = term, .said = term, .shown = term}};
    }
    script.step(1800, Event{std::move(line)});
  }
  script.step(6000, ended());
  return script;
}

void preview_sample_meeting_rest(PreviewScript& script) {
  translation_trouble(script);
  cloud_trouble(script);
  device_trouble(script);
  last_lines(script);
  script.step(6000, ended());
}

PreviewScript preview_meeting_script(const settings::Settings& settings, std::uint64_t base) {
  if (!settings::captions_translated(settings))
    return preview_same_language_script(settings::effective_languages(settings).source == "ko", base);
  PreviewScript script(base);
  preview_sample_meeting(script);
  preview_sample_meeting_rest(script);
  return script;
}

PreviewScript preview_my_lines() {
  const engine::Lang korean{.source = "ko", .target = "en"};
  const engine::Lang english{.source = "en", .target = "en"};
  PreviewScript script(0);
  script.step(0, status(SessionStatus::Loading{"recognition model"}));
  script.step(900, status(SessionStatus::Listening{kPreviewDevice}));
  std::uint64_t n = 0;
  for (const OwnLine& own : kOwnLines) {
    ++n;
    const engine::Lang lang = own.english ? english : korean;
    const std::uint64_t id = script.line_id(n);
    std::uint64_t line_delay = 3500;
    if (own.partial != nullptr) {
      script.step(n == 1 ? 1800 : 4500, Event{Event::Partial{.id = id, .source = own.partial, .lang = lang}});
      script.step(600, Event{Event::Draft{.id = id, .source = own.partial, .target = own.draft, .lang = lang}});
      line_delay = 1400;
    }
    script.step(line_delay, Event{Event::Line{.id = id,
                                              .source = own.line,
                                              .target = own.translation,
                                              .lang = lang.source + "-" + lang.target,
                                              .pair = lang}});
  }
  return script;
}

std::vector<assist::ScriptedLine> scripted_lines_of(std::span<const PreviewEntry> entries) {
  std::vector<assist::ScriptedLine> lines;
  lines.reserve(entries.size());
  std::uint64_t last_ms = 0;
  for (const PreviewEntry& entry : entries) {
    // A script's times never go back; an entry out of order plays at once rather than wrapping around.
    const std::uint64_t delay_ms = entry.at_ms > last_ms ? entry.at_ms - last_ms : 0;
    lines.push_back({.record = entry.payload, .delay = std::chrono::milliseconds(delay_ms)});
    last_ms = std::max(last_ms, entry.at_ms);
  }
  return lines;
}

std::vector<assist::ScriptedLine> preview_my_scripted_lines() {
  return scripted_lines_of(preview_my_lines().entries());
}

}  // namespace tavro::app::os
