#include "os/preview/preview_script.h"

#include <string>
#include <utility>

#include "core/rules/list_rules.h"
#include "engine_host/payloads/event_payload.h"
#include "runtime/accelerator.h"

namespace tavro::app::os {
namespace {

using engine::Event;
using engine::Notice;
using nlohmann::json;

const engine::Lang kEnglishToKorean{.source = "en", .target = "ko"};

// The made-up sample people of the meeting: the speaker who introduces himself and the colleague asked for the
// release plan.
constexpr const char* kIntroducedName = "Tobin Marsh";
constexpr const char* kIntroducedNameKorean = "토빈 마시";
constexpr const char* kAskedName = "Wren";
// The action's owner with a contact address of a domain kept for examples, so that no real one is shown.
constexpr const char* kAskedOwner = "Wren <wren@example.com>";

Event loading(std::string what) { return engine::status_event(engine::SessionStatus::Loading{std::move(what)}); }

void opening(PreviewScript& script) {
  script.step(0, loading("recognition model"));
  script.step(800, json{{"kind", "notice"}, {"notice", "no-cuda-build"}});
  script.step(800,
              preview_notice(Notice::RecognizerFellBack{.wanted = runtime::accelerator_fmt(runtime::Cuda{.device = 0}),
                                                        .used = runtime::accelerator_fmt(runtime::DirectMl{}),
                                                        .error = "preview: CUDA is not installed"}));
  script.step(800, preview_notice(Notice::RecognitionOnCpu{.free_mb = 1200, .needed_mb = 2600}));
  script.step(0, preview_notice(Notice::RecognitionOn{.accelerator = runtime::accelerator_fmt(runtime::Cpu{})}));
  script.step(800, loading("translation model"));
  script.step(1500, engine::status_event(engine::SessionStatus::Listening{"Preview (no audio)"}));
  script.step(0, preview_notice(Notice::TranslationWarming{}));
  script_partial_step(script, 800, 1, "Good", "morning", 1);
  script_partial_step(script, 500, 1, "Good morning", "", 1);
  script.step(
      700, preview_notice(Notice::TranslationReady{.device = "Preview GPU", .backend = "cuda", .model = "2026-11-a"}));
  script.step(0, json{{"kind", "offer-speakers"}});
  script.step(0, json{{"kind", "offer-whisper"}});
}

void first_lines(PreviewScript& script) {
  const std::uint64_t base = script.base();
  script_partial_step(script, 2500, 1, "Good morning,", "every", 1);
  script_partial_step(script, 500, 1, "Good morning, everyone.", "Let's get", 1);
  script_draft_step(script, 300, 1, "Good morning, everyone.", "여러분, 좋은 아침입니다. 시작");
  script_partial_step(script, 500, 1, "Good morning, everyone. Let's get started.", "", 1);
  script.step_line(700, caption_line_new(base, 1, "Good morning, everyone. Let's get started.",
                                         "여러분, 좋은 아침입니다. 시작하겠습니다.", 1));
  script.step(100, Event{Event::Also{
                       .id = script.line_id(1), .lang = "ja", .text = "皆さん、おはようございます。始めましょう。"}});

  script_partial_step(script, 3000, 2, "Revenue grew 12%", "to four", 1);
  script_draft_step(script, 400, 2, "Revenue grew 12%", "매출이 12% 증가");
  script_partial_step(script, 600, 2, "Revenue grew 12% to 4.5 million dollars", "in the third", 1);
  script_draft_step(script, 400, 2, "Revenue grew 12% to 4.5 million dollars", "매출이 12% 증가해 450만 달러를");
  Event::Line revenue = caption_line_new(base, 2, "Revenue grew 12% to 4.5 million dollars in the third quarter.",
                                         "3분기 매출은 12% 증가했습니다.", 1);
  // The number the translation dropped.
  revenue.numbers = {{.text = "4.5 million", .kind = numguard::FindingKind::MissingNumber}};
  script.step_line(900, std::move(revenue));
}

void second_speaker(PreviewScript& script) {
  const std::uint64_t base = script.base();
  script_partial_step(script, 3500, 3, "Hi, I'm Tobin", "Marsh", 2);
  script.step_line(900, caption_line_new(base, 3, "Hi, I'm Tobin Marsh from the platform team.",
                                         "안녕하세요, 플랫폼 팀의 토빈 마시입니다.", 2));
  script.step(200, Event{Event::SpeakerName{
                       .speaker = 2,
                       .name = std::string(kIntroducedName).append(" (").append(kIntroducedNameKorean).append(")"),
                       .line = script.line_id(3)}});
  script_partial_step(script, 3500, 4, "Wren, could you share", "the release", 2);
  script.step_line(900, caption_line_new(base, 4, "Wren, could you share the release plan by Friday?",
                                         "렌, 금요일까지 릴리스 계획을 공유해 줄 수 있어요?", 2));
  script.step(100, Event{Event::NameCalled{.line = script.line_id(4), .name = kAskedName, .addressed = true}});

  script_partial_step(script, 4000, 5, "That's an interesting", "idea", 1);
  Event::Line idea = caption_line_new(base, 5, "That's an interesting idea.", "흥미로운 아이디어네요.", 1);
  idea.phrase = "an interesting idea";
  idea.nuance = "미국 회의에서 ‘흥미롭네요’는 완곡한 의문이나 반대일 때가 많아요. 동의한다는 뜻은 아닐 수 있어요.";
  script.step_line(800, std::move(idea));

  script_partial_step(script, 3500, 6, "I think we should", "wait — no, ship", 2);
  Event::Line ship = caption_line_new(base, 6, "I think we should wait, no, ship it on Friday.",
                                      "제 생각엔 기다려야, 아니, 금요일에 출시해야 해요.", 2);
  ship.overlapping = true;
  script.step_line(900, std::move(ship));

  script_partial_step(script, 3500, 7, "Um", "", std::nullopt);
  script.step(800, Event{Event::Discard{.id = script.line_id(7)}});
  script.step(1000, Event{Event::Music{}});
}

void language_notices(PreviewScript& script) {
  script.step(1500, preview_notice(Notice::OtherLanguage{.language = "ja"}));
  script.step(2500, preview_notice(Notice::LanguageDetected{.language = "en"}));
  script.step(1500, preview_notice(Notice::ReverseUnheard{.language = "ko"}));
}

void notes_and_slide(PreviewScript& script) {
  script.step(1000, Event{Event::Notes{.notes = preview_sample_notes(script.base())}});

  script.step(200,
              Event{Event::NotesTranslated{
                  .language = "en",
                  .from = "ko",
                  .texts = {{"(미리 보기) 3분기 매출이 12% 늘었어요.", "(Preview) Q3 revenue grew 12%."},
                            {"3분기 매출", "Q3 revenue"},
                            {"(미리 보기) 금요일까지 릴리스 계획 공유", "(Preview) Share the release plan by Friday"},
                            {"(미리 보기) 릴리스 계획 공유", "(Preview) Share the release plan"},
                            {kAskedOwner, kAskedOwner},
                            {"금요일", "Friday"}},
                  .complete = true}});

  const std::pair<std::string, std::string> blocks[] = {
      {"(Preview) Q3 Platform Review", "(미리 보기) 3분기 플랫폼 검토"},
      {"Revenue grew 12% to $2.4M", "매출이 12% 늘어 240만 달러가 됐어요"},
      {"Next steps: share the release plan by Friday", "다음 단계: 금요일까지 릴리스 계획 공유"},
  };
  Event::Slide bare{.language = "ko", .from = "en", .lines = app::core::preview_slide_lines(blocks, false)};
  Event::Slide translated{
      .language = "ko", .from = "en", .lines = app::core::preview_slide_lines(blocks, true), .complete = true};
  script.step(800, Event{std::move(bare)});
  script.step(1500, Event{std::move(translated)});
}

}  // namespace

void PreviewScript::step(std::uint64_t delay_ms, json payload) {
  at_ms_ += delay_ms;
  entries_.push_back({.payload = std::move(payload), .at_ms = at_ms_});
}

engine::Event preview_notice(Notice::Kind kind) { return engine::notice_event(Notice{std::move(kind)}); }

void PreviewScript::step(std::uint64_t delay_ms, const engine::Event& event) {
  step(delay_ms, engine_host::on_engine_event(event));
}

void script_partial_step(PreviewScript& script, std::uint64_t delay_ms, std::uint64_t n, std::string text,
                         std::string tail, std::optional<std::uint32_t> speaker) {
  script.step(delay_ms, Event{Event::Partial{.id = script.line_id(n),
                                             .source = std::move(text),
                                             .tail = std::move(tail),
                                             .speaker = speaker,
                                             .lang = kEnglishToKorean}});
}

void script_draft_step(PreviewScript& script, std::uint64_t delay_ms, std::uint64_t n, std::string source,
                       std::string draft) {
  script.step(delay_ms, Event{Event::Draft{.id = script.line_id(n),
                                           .source = std::move(source),
                                           .target = std::move(draft),
                                           .speaker = 1,
                                           .lang = kEnglishToKorean}});
}

Event::Line caption_line_new(std::uint64_t base, std::uint64_t n, std::string source, std::string translation,
                             std::optional<std::uint32_t> speaker) {
  return Event::Line{.id = base + n,
                     .source = std::move(source),
                     .target = std::move(translation),
                     .lang = "en-ko",
                     .pair = kEnglishToKorean,
                     .speaker = speaker};
}

engine::MeetingNotes preview_sample_notes(std::uint64_t base) {
  const std::uint64_t line2 = base + 2;
  engine::MeetingNotes notes;
  notes.summary = engine::NotesSummary{
      .text = "(미리 보기) 3분기 매출이 12% 늘었어요.", .first_line = base + 1, .last_line = line2};
  notes.topics = {{.title = "3분기 매출", .line = line2}};
  notes.decisions = {{.topic = 0, .text = "(미리 보기) 금요일까지 릴리스 계획 공유", .lines = {line2}}};
  notes.actions = {
      {.topic = 0, .task = "(미리 보기) 릴리스 계획 공유", .lines = {line2}, .owner = kAskedOwner, .due = "금요일"}};
  return notes;
}

void preview_sample_meeting(PreviewScript& script) {
  opening(script);
  first_lines(script);
  second_speaker(script);
  language_notices(script);
  notes_and_slide(script);
}

}  // namespace tavro::app::os
