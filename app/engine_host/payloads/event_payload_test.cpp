/*
 * Stresses on_engine_event with values that are hard to write as JSON: broken UTF-8, a text of
 * over a million characters, numbers that are not finite and the largest 64-bit id. hostile_events
 * builds one event per alternative around a given text, and the first test converts each and
 * writes it out strictly. The second test checks that a large id keeps all its digits.
 */
#include "engine_host/payloads/event_payload.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"

namespace tavro::app::engine_host {
namespace {

using engine::AnswerOutcome;
using engine::Event;

// This is 2^64 - 1, or 18446744073709551615. A double cannot hold it and would round it to
// 18446744073709551616, so an id that passes through floating point is caught.
constexpr std::uint64_t kMaxId = std::numeric_limits<std::uint64_t>::max();

// Every variant, each text a hostile one: invalid UTF-8, a long text, and the largest ids.
std::vector<Event> hostile_events(const std::string& text) {
  // JSON has no infinity and no NaN; Heard takes this value with both signs, and the line's
  // latency is NaN.
  const double inf = std::numeric_limits<double>::infinity();
  return {
      Event::Status{engine::SessionStatus::Failed{.code = text, .error = text}},
      Event::Partial{.id = kMaxId, .source = text, .tail = text, .speaker = 4294967295u, .lang = {text, text}},
      Event::Draft{.id = kMaxId, .source = text, .target = text, .lang = {text, text}},
      Event::Line{.id = kMaxId,
                  .source = text,
                  .target = text,
                  .pair = {"ko", "en"},
                  .numbers = {{.text = text}},
                  .latency = std::numeric_limits<float>::quiet_NaN(),
                  .error = text,
                  .nuance = text,
                  .unsure = {text},
                  .glossary = {{.name = text, .rendering = text}},
                  .jargon = {{.term = text, .said = text}}},
      Event::Also{.id = kMaxId, .lang = text, .text = text, .error = text},
      Event::SpeakerName{.name = text, .line = kMaxId},
      Event::Labelled{.lines = {{.line = kMaxId}}},
      Event::Discard{.id = kMaxId},
      Event::Heard{.id = kMaxId, .from = -inf, .to = inf},
      Event::Music{},
      Event::NameCalled{.line = kMaxId, .name = text},
      Event::Recall{.summary = text, .withheld = Event::RecallWithheld{.answer = text, .unsupported = {text}}},
      Event::Answer{.id = kMaxId, .question = text, .outcome = {AnswerOutcome::Found{.lines = {kMaxId}}}},
      Event::Notes{{.topics = {{.title = text, .line = kMaxId}}, .summary = engine::NotesSummary{.text = text}}},
      Event::FinalNotes{{.actions = {{.task = text, .owner = text, .due = text}}}},
      Event::NotesTranslated{.language = text, .from = text, .texts = {{.text = text, .translation = text}}},
      Event::Slide{.language = text, .from = text, .lines = {{.text = text, .translation = text, .done = true}}},
      Event::Reply{.written = text, .source = text, .error = text},
      Event::NotRetranslated{.id = kMaxId, .reason = engine::NotRetranslatedReason::Failed, .error = text},
      Event::Notice{engine::Notice::ReverseUnheard{.language = text, .reason = engine::UnheardReason::Failed{text}}},
      Event::Timing{.id = kMaxId, .gate = Event::TimingGate{}},
  };
}

// Converts the whole set once for each text: an empty, an invalid and a very long one.
TEST(OnEngineEvent, EveryVariantGivesOneObjectOfItsKindWhateverItHolds) {
  // Holds three different faults: a lead byte with no continuation after it, an encoded surrogate,
  // and a byte that UTF-8 never uses.
  const std::string invalid = "caf\xC3 \xED\xA0\x80 \xFF";
  const std::string long_text = std::string(1 << 20, 'x') + "한국어";
  for (const std::string& text : {std::string(), invalid, long_text}) {
    const std::vector<Event> events = hostile_events(text);
    // Ties the list to the variant: when an alternative is added to Event::Kind, this fails until
    // hostile_events has an entry for it. It checks the count alone, so a duplicate could stand in
    // for a missing one.
    ASSERT_EQ(events.size(), std::variant_size_v<Event::Kind>);
    for (const Event& event : events) {
      const nlohmann::json payload = on_engine_event(event);
      // Must come before the lookup of `kind`, because operator[] with a key throws on a value
      // that is not an object.
      ASSERT_TRUE(payload.is_object());
      EXPECT_EQ(payload["kind"], engine::event_kind_name(event)) << engine::event_number(event);
      std::string written;
      // By default dump() throws on invalid UTF-8 and repairs nothing, so success means that the
      // builders had already replaced the bad bytes.
      EXPECT_NO_THROW(written = payload.dump()) << engine::event_number(event);  // the strict writer takes it
      EXPECT_EQ(written.find("\xFF"), std::string::npos);
    }
  }
}

TEST(OnEngineEvent, TheLargestIdsStayExact) {
  const nlohmann::json payload = on_engine_event(Event::Discard{.id = kMaxId});
  EXPECT_EQ(base::dump_json(payload), R"({"id":18446744073709551615,"kind":"discard"})");
  // Reads the number back as an unsigned integer, so the stored value is checked as well as its
  // text.
  EXPECT_EQ(payload["id"].get<std::uint64_t>(), kMaxId);
}

}  // namespace
}  // namespace tavro::app::engine_host
