/*
 * Feeds event_from_payload with two sources: payloads that on_engine_event has just made, and JSON
 * written by hand. The round trips start from two tables of samples, every_variant and
 * every_notice, turn each event into a payload, decode it and convert it again. The payloads are
 * compared, since a payload can carry less than its event; notices are also compared as values.
 * The hand-written cases cover what a script may leave out and the exact error text for input that
 * does not decode. The tests share nothing but the tables, which are built anew on each call.
 */
#include "engine_host/payloads/event_decode.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_host/payloads/event_payload.h"

namespace tavro::app::engine_host {
namespace {

using engine::AnswerOutcome;
using engine::Event;
using engine::Notice;
using engine::SessionStatus;
using nlohmann::json;

// Every variant, with its members set to values other than the defaults where it has any.
std::vector<Event> every_variant() {
  // The latency 0.8125 is 13/16, which a float holds exactly, so passing through a JSON number
  // cannot change it and the payloads can be compared with plain equality. The jargon entry has a
  // `said` but no `shown`, which brings a null inside a list item into the round trip.
  Event::Line line{.id = 12,
                   .source = "We need 3 copies",
                   .target = "사본 3부가 필요합니다",
                   .lang = "en-ko",
                   .pair = {.source = "en", .target = "ko"},
                   .numbers = {{.text = "3"}},
                   .untranslated = true,
                   .negation_flipped = true,
                   .via = engine::LineVia::Retranslated,
                   .latency = 0.8125F,
                   .error = "timed out",
                   .speaker = 2,
                   .overlapping = true,
                   .nuance = "an idiom",
                   .phrase = "break a leg",
                   .unsure = {"copies"},
                   .glossary = {{.name = "Minsu", .rendering = "민수"}},
                   .jargon = {{.term = "KPI", .said = "KPI", .shown = std::nullopt}},
                   .aside = true};
  // The gate's four numbers differ from one another, and so do the millisecond members set here
  // and below (5, 6, 700, 200, 400, 12). A decoder that exchanged two of them would therefore give
  // a different payload, where equal numbers would hide the mistake.
  Event::Timing timing{.id = 4, .handed_ms = 5, .queued_ms = 6, .gate = Event::TimingGate{1, 2, 3, 4}, .ran = true};
  timing.own_finals = 1;
  timing.other_notes = 7;
  timing.end_wait_ms = 700;
  timing.recognized_ms = 200;
  timing.translated_ms = 400;
  timing.published_ms = 12;
  // Notice is the one alternative without an entry here; the round-trip test appends it from
  // every_notice. Alternatives that hold a choice of their own, such as Status, Answer and Recall,
  // appear once for each form. Heard has an infinite `to`, which its payload writes as null and
  // the decoder reads as not a number, so the event changes while its payload does not. The
  // decision's topic 0 must come back as the number 0 and not as "no topic". The second Timing
  // keeps its defaults, so absent optional parts are covered too.
  return {
      Event{Event::Status{SessionStatus::Loading{.what = "speech recognition"}}},
      Event{Event::Status{SessionStatus::Listening{.device = "Headset"}}},
      Event{Event::Status{SessionStatus::Waiting{.reason = "no input"}}},
      Event{Event::Status{SessionStatus::Permission{.source = engine::PermissionSource::System, .denied = true}}},
      Event{Event::Status{SessionStatus::Paused{}}},
      Event{Event::Status{SessionStatus::Failed{.code = "engine", .error = "the model would not load"}}},
      Event{Event::Partial{.id = 3, .source = "hel", .tail = "lo", .speaker = 1, .lang = {"en", "ko"}}},
      Event{Event::Draft{.id = 3,
                         .source = "hello",
                         .target = "안녕",
                         .masked = {.count = 2, .unit = engine::MaskUnit::Chars},
                         .lang = {"en", "ko"},
                         .delay_ms = 90}},
      Event{line},
      Event{Event::Also{.id = 12, .lang = "ja", .text = "コピー", .untranslated = true, .error = "no model"}},
      Event{Event::SpeakerName{.speaker = 2, .name = "Jiho", .line = 12}},
      Event{Event::Labelled{.lines = {{.line = 4, .speaker = 1}}, .merged = {{.retired = 3, .kept = 1}}}},
      Event{Event::Discard{.id = 9}},
      Event{Event::Heard{.id = 9, .from = 1.5, .to = std::numeric_limits<double>::infinity()}},
      Event{Event::Music{}},
      Event{Event::NameCalled{.line = 8, .name = "Minsu", .addressed = true}},
      Event{Event::Recall{.first_line = 2, .summary = "We agreed."}},
      Event{Event::Recall{.withheld = Event::RecallWithheld{.answer = "A guess", .unsupported = {"Tuesday"}}}},
      Event{Event::Answer{
          .id = 5, .question = "Who?", .outcome = {AnswerOutcome::Found{.text = "Mina", .lines = {4, 2}}}}},
      Event{Event::Answer{.id = 6,
                          .question = "Why?",
                          .outcome = {AnswerOutcome::Withheld{.withheld_answer = "x", .unsupported = {"x"}}}}},
      Event{Event::Answer{.id = 7, .outcome = {AnswerOutcome::NotSaid{}}}},
      Event{Event::Answer{.id = 8, .outcome = {AnswerOutcome::NoLines{}}}},
      Event{Event::Answer{.id = 9, .outcome = {AnswerOutcome::Unavailable{}}}},
      Event{Event::Notes{.notes = {.topics = {{.title = "Budget", .line = 3}, {.title = "Misc", .line = 8}},
                                   .decisions = {{.topic = 0, .text = "Ship", .lines = {4, 5}}},
                                   .actions = {{.task = "Write", .lines = {6}, .owner = "Ana", .due = "Friday"}},
                                   .summary = engine::NotesSummary{.text = "Plan", .first_line = 1, .last_line = 9}}}},
      Event{Event::FinalNotes{.notes = {.topics = {{.title = "Budget", .line = 3}}}}},
      Event{Event::NotesTranslated{
          .language = "ko", .from = "en", .texts = {{.text = "Plan", .translation = "계획"}}, .complete = true}},
      Event{Event::Slide{
          .language = "ko",
          .from = "en",
          .lines = {{.text = "Q3 plan", .translation = "3분기 계획", .done = true}, {.text = "Revenue", .done = true}},
          .complete = true}},
      Event{Event::Reply{.written = "Thanks", .source = "감사합니다"}},
      Event{Event::Reply{.written = "Thanks", .error = "no model"}},
      Event{Event::NotRetranslated{.id = 4, .reason = engine::NotRetranslatedReason::Failed, .error = "oom"}},
      Event{Event::NotRetranslated{.id = 4, .reason = engine::NotRetranslatedReason::NoStrongerModel}},
      Event{timing},
      Event{Event::Timing{.id = 5}},
  };
}

// A notice of every kind, with members set.
std::vector<Notice> every_notice() {
  // TranslationReady stands here both filled and empty, and ReverseUnheard once for each of five
  // reasons, because their nested values have to be decoded as well. Pairs such as free_mb and
  // needed_mb get different numbers, so that an exchange shows. Nothing ties the length of this
  // list to the number of notice kinds: a new kind is tested after it is added here by hand.
  return {
      Notice::RecognizerFellBack{.wanted = "DirectML", .used = "CPU", .on_cpu = true, .error = "no device"},
      Notice::RecognitionOn{.accelerator = "CPU"},
      Notice::RecognitionSlow{.too_slow = true},
      Notice::RecognitionOnCpu{.free_mb = 100, .needed_mb = 900},
      Notice::SpeakersUnavailable{.reason = "no model"},
      Notice::SeparationOff{.slow = true, .error = "x"},
      Notice::RecognitionSkipped{.error = "x"},
      Notice::RecognitionInCloud{},
      Notice::RecognitionOnDevice{.reason = "offline"},
      Notice::RecognitionReloaded{.error = "x"},
      Notice::RecognizerRetry{.error = "x"},
      Notice::AudioDropped{.frames = 12},
      Notice::NotesLoading{},
      Notice::NotesReady{},
      Notice::NotesUnavailable{.reason = "off"},
      Notice::TranslationWarming{},
      Notice::TranslationReady{
          .device = "Vulkan0",
          .backend = "cpu",
          .fallback = Notice::TranslationFallback{.reason = translate::EngineStatus::TavroModel, .base_model = true}},
      Notice::TranslationReady{},
      Notice::TranslationRestarting{.reason = "crashed"},
      Notice::TranslationRestored{},
      Notice::TranslationUnavailable{.error = "x"},
      Notice::CloudUnavailable{.reason = "no key"},
      Notice::CloudUnreachable{},
      Notice::CloudFallback{.why = "slow", .took_ms = 4000, .fallbacks = 2, .error = "x"},
      Notice::CloudRestored{},
      Notice::PackOn{.id = "medical"},
      Notice::LanguageDetected{.language = "ja"},
      Notice::ReverseUnheard{.language = "ko", .reason = engine::UnheardReason::NotInstalled{}},
      Notice::ReverseUnheard{.language = "ko", .reason = engine::UnheardReason::NoRoom{.free_mb = 1, .needed_mb = 2}},
      Notice::ReverseUnheard{.language = "ko",
                             .reason = engine::UnheardReason::NoCpuFiles{.free_mb = 3, .needed_mb = 4}},
      Notice::ReverseUnheard{.language = "ko", .reason = engine::UnheardReason::OnCpu{}},
      Notice::ReverseUnheard{.language = "ko", .reason = engine::UnheardReason::Failed{.error = "x"}},
      Notice::OtherLanguage{.language = "es"},
      Notice::TranslationSpeed{.tier = engine::SpeedTier::Slow, .tokens_per_second = 7},
      Notice::FallingBehind{.drafts_off = true},
      Notice::CaughtUp{},
      Notice::DraftsBack{},
      Notice::AppAudio{.app = "Zoom", .alone = true, .denied = true},
      Notice::OwnPlayback{.unheard = true},
      Notice::NoSound{.silent = true, .seconds = 30},
  };
}

// Runs event to payload to event to payload and demands that the first and the last payload agree.
// A member that the payload itself leaves out is not noticed here, because both sides lack it.
TEST(EventFromPayload, EveryVariantComesBackToTheSamePayload) {
  std::vector<Event> events = every_variant();
  // Notices have their own table, so each one is wrapped in Event::Notice before it joins the
  // other events.
  for (const Notice& notice : every_notice()) events.push_back(Event{Event::Notice{notice}});
  for (const Event& event : events) {
    const json payload = on_engine_event(event);
    const auto back = event_from_payload(payload);
    // The assertion has to stop the test here, since the next lines dereference `back`, which
    // holds no event after a failure. The message prints the payload and the decoder's error,
    // which tells which of the many samples failed.
    ASSERT_TRUE(back) << payload.dump() << ": " << back.error().message;
    // Two alternatives can share one `kind`: Notes and FinalNotes both write "notes". Comparing
    // the index of the variant shows that the decoder chose the right alternative.
    EXPECT_EQ(back->value.index(), event.value.index()) << payload.dump();
    // Events are not compared here: for the Heard sample, infinity comes back as not a number,
    // which equals nothing, not even itself. Both values are written as null, so the payloads
    // still match.
    EXPECT_EQ(on_engine_event(*back), payload);
  }
}

// Goes through the whole table, including the repeated kinds, and compares the decoded notice with
// the one it started from.
TEST(EventFromPayload, EveryNoticeKindIsRead) {
  // Each kind's first notice: its kind survives, not only its payload.
  for (const Notice& notice : every_notice()) {
    const auto back = event_from_payload(on_engine_event(Event{Event::Notice{notice}}));
    ASSERT_TRUE(back);
    // Equality of the notice covers the alternative and its members, which is stricter than the
    // payload comparison above: a member that the payload dropped would show here. std::get throws
    // if the event is not a notice, which fails the test as well.
    EXPECT_EQ(std::get<Event::Notice>(back->value).notice, notice) << engine::notice_name(engine::notice_kind(notice));
  }
}

// Decodes small payloads as a script would write them, and checks the values that absent members
// take.
TEST(EventFromPayload, AScriptWritesOnlyWhatMatters) {
  const auto line = event_from_payload(
      json::parse(R"({"kind":"line","id":3,"source":"hi","target":"안녕","lang":{"source":"en","target":"ko"}})"));
  ASSERT_TRUE(line);
  const auto& l = std::get<Event::Line>(line->value);
  EXPECT_EQ(l.id, 3u);
  // The payload gives the language as an object with two codes, while the event keeps one joined
  // text: "en" and "ko" become "en-ko".
  EXPECT_EQ(l.lang, "en-ko");
  EXPECT_EQ(l.via, std::nullopt);
  EXPECT_FALSE(l.speaker);

  const auto failed = event_from_payload(json::parse(R"({"kind":"state","state":"failed","error":"x"})"));
  ASSERT_TRUE(failed);
  // The script names no code, so the expected "engine" is what a failed state gets when `code` is
  // absent.
  EXPECT_EQ(std::get<Event::Status>(failed->value).status,
            (SessionStatus{SessionStatus::Failed{.code = "engine", .error = "x"}}));

  // `from` and `to` are written as the integers 1 and 2, so whole seconds must be accepted as well
  // as fractions.
  const auto heard = event_from_payload(json::parse(R"({"kind":"heard","id":4,"from":1,"to":2,"mark":true})"));
  ASSERT_TRUE(heard);
  // The comparison is with an optional holding true, so a mark that was ignored, and thus left
  // empty, fails the test.
  EXPECT_EQ(std::get<Event::Heard>(heard->value).mark, std::optional<bool>(true));

  // `final` decides between FinalNotes and Notes, as both have the kind "notes". None of the lists
  // is given, so they must be optional.
  const auto final_notes = event_from_payload(json::parse(R"({"kind":"notes","final":true})"));
  ASSERT_TRUE(final_notes);
  EXPECT_TRUE(std::holds_alternative<Event::FinalNotes>(final_notes->value));
}

// Runs a table of payloads that are valid JSON but no valid event, each with the complete message
// it must produce.
TEST(EventFromPayload, RefusesWhatDoesNotRead) {
  struct Case {
    const char* payload;
    const char* error;
  };
  // A missing `kind` is reported as the unknown kind "", while a `kind` of 3 is a type error. The
  // speaker 4294967296 is 2^32, one more than 32 bits can hold, so it must be refused and not
  // wrapped to 0. An error inside the `lang` object carries the prefix "lang: ", which tells its
  // `source` from the line's own.
  for (const Case& c : {
           Case{R"([1])", "the payload is not an object"},
           Case{R"({"id":1})", "unknown kind \"\""},
           Case{R"({"kind":"lines"})", "unknown kind \"lines\""},
           Case{R"({"kind":3})", "\"kind\" is not a text"},
           Case{R"({"kind":"state","state":"sleeping"})", "unknown state \"sleeping\""},
           Case{R"({"kind":"notice","notice":"nope"})", "unknown notice \"nope\""},
           Case{R"({"kind":"answer","outcome":"maybe"})", "unknown outcome \"maybe\""},
           Case{R"({"kind":"discard","id":-1})", "\"id\" is not an unsigned integer"},
           Case{R"({"kind":"discard","id":1.5})", "\"id\" is not an unsigned integer"},
           Case{R"({"kind":"partial","speaker":4294967296})", "\"speaker\" is not an unsigned 32-bit integer"},
           Case{R"({"kind":"line","source":7})", "\"source\" is not a text"},
           Case{R"({"kind":"line","lang":{"source":1}})", "lang: \"source\" is not a text"},
           Case{R"({"kind":"line","via":"pigeon"})", "unknown via \"pigeon\""},
           Case{R"({"kind":"line","unsure":["a",2]})", "\"unsure\" holds an item that is not a text"},
           Case{R"({"kind":"labelled","lines":[[1]]})", "\"lines\" holds an item of the wrong form"},
           Case{R"({"kind":"heard","from":"soon"})", "\"from\" is not a number"},
           Case{R"({"kind":"notice","notice":"translation-speed","tier":"glacial"})", "unknown tier \"glacial\""},
       }) {
    // json::parse throws on malformed text, so a new case must be well-formed JSON for the refusal
    // to come from the decoder.
    const auto event = event_from_payload(json::parse(c.payload));
    // Stops at the first payload that is wrongly accepted, because error() is read next and there
    // is none on success.
    ASSERT_FALSE(event) << c.payload;
    EXPECT_EQ(event.error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(event.error().message, c.error) << c.payload;
  }
}

}  // namespace
}  // namespace tavro::app::engine_host
