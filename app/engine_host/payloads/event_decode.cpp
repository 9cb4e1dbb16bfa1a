/*
 * Rebuilds an engine event from its JSON payload. The `kind` word picks a variant alternative by
 * name, which is created with defaults and then visited by the `fill` overload for its type;
 * session states, notices and answer outcomes are picked the same way one level down. Errors are
 * recorded in the PayloadReader while filling goes on, so a half-filled value can exist for a
 * while, and it is given out only after `done` reports success. Nested objects get a reader of
 * their own, whose error `inner` passes outward.
 */
#include "engine_host/payloads/event_decode.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/json.h"
#include "engine_host/payloads/payload_reader.h"
#include "engine_host/payloads/payload_values.h"

namespace tavro::app::engine_host {
namespace {

using engine::AnswerOutcome;
using engine::Event;
using engine::Notice;
using engine::SessionStatus;
using engine::UnheardReason;
using nlohmann::json;

// alternative_named: the (default) alternative of the variant `Kind` whose name, as `name_of` gives it, is
// `word`; the first one when several share it.
template <class Kind, class NameOf, std::size_t... I>
std::optional<Kind> alternative_named(std::string_view word, const NameOf& name_of, std::index_sequence<I...>) {
  // Stays empty when no alternative has the name; callers must test it before they dereference.
  std::optional<Kind> found;
  // The index arrives as the type of an integral_constant, because in_place_index needs it at
  // compile time. The comma fold below calls this for the indices from left to right, so the test
  // of `found` makes the first match win and skips building the later candidates.
  const auto try_one = [&]<std::size_t N>(std::integral_constant<std::size_t, N>) {
    if (found) return;
    // Moved in from a value: g++ 12 takes the engine's nested structs for not default-constructible here.
    Kind candidate{std::in_place_index<N>, std::variant_alternative_t<N, Kind>{}};
    // The name is asked of a candidate that holds only defaults, so it has to depend on the
    // alternative alone and not on what its fields contain.
    if (name_of(candidate) == word) found = std::move(candidate);
  };
  (try_one(std::integral_constant<std::size_t, I>{}), ...);
  return found;
}

template <class Kind, class NameOf>
std::optional<Kind> alternative_named(std::string_view word, const NameOf& name_of) {
  // The indices come from the size of the variant, so a new alternative is searched without a
  // change here.
  return alternative_named<Kind>(word, name_of, std::make_index_sequence<std::variant_size_v<Kind>>{});
}

// enum_named: the value among 0..count-1 of an enumeration whose name is `word`.
template <class E, class NameOf>
std::optional<E> enum_named(std::string_view word, std::size_t count, const NameOf& name_of) {
  // Works only for enumerators numbered from 0 without gaps. The count is given by the caller by
  // hand: when an enumerator is added at the end and the count stays, its word is reported as
  // unknown.
  for (std::size_t i = 0; i < count; ++i) {
    const E value = static_cast<E>(i);
    if (name_of(value) == word) return value;
  }
  return std::nullopt;
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// inner: reads the object `value` with `read_it`, reporting its first error in `outer` under `key`.
template <class F>
void inner(PayloadReader& outer, std::string_view key, const json& value, F&& read_it) {
  // A separate reader keeps the lookups inside the nested object and lets its error be told apart
  // from the outer one's.
  PayloadReader reader(value);
  std::forward<F>(read_it)(reader);
  // The key is put in front at each level, so an error two objects deep reads like a path: one in
  // "ran" inside "gate" becomes "gate: ran: " and the message.
  if (auto done = reader.done(); !done) outer.refuse(std::string(key) + ": " + done.error().message);
}

// each_object: read_it for every item of the array `key`, each of which must be an object.
template <class F>
void each_object(PayloadReader& read, std::string_view key, F&& read_it) {
  const json* items = read.array(key);
  // Without an array there is nothing to walk, and the caller's list stays empty.
  if (items == nullptr) return;
  for (const json& item : *items) {
    // Stops at the first bad item. Items before it have been added already, but the refusal makes
    // the whole event fail later, so they are not handed out.
    if (!item.is_object()) {
      read.refuse(in_quotes(key) + " holds an item that is not an object");
      return;
    }
    inner(read, key, item, read_it);
  }
}

// each_tuple: read_it for every item of the array `key`, each of which must be an array of at least `size`.
template <class F>
void each_tuple(PayloadReader& read, std::string_view key, std::size_t size, F&& read_it) {
  const json* items = read.array(key);
  if (items == nullptr) return;
  for (const json& item : *items) {
    // The tests run in this order so that `read_it` may index up to `size` - 1 without checking.
    // Longer items pass and their extra elements are ignored: with size 2, [7, 1, 9] is read as 7
    // and 1.
    if (!item.is_array() || item.size() < size || !read_it(item)) {
      read.refuse(in_quotes(key) + " holds an item of the wrong form");
      return;
    }
  }
}

// When no object is found under the key, both codes are left as they are in a default Lang; the
// Line overload tests for empty codes.
engine::Lang lang_of(PayloadReader& read, std::string_view key) {
  engine::Lang lang;
  if (const json* object = read.object(key)) {
    inner(read, key, *object, [&](PayloadReader& pair) {
      lang.source = pair.text("source");
      lang.target = pair.text("target");
    });
  }
  return lang;
}

numguard::NumberReport numbers_of(PayloadReader& read) {
  numguard::NumberReport report;
  // The payload has only the text of a finding, so the other fields of the entry keep their
  // defaults. Duplicates and order are kept: ["12","12"] gives two findings.
  for (std::string& text : read.texts("numbers")) report.push_back({.text = std::move(text)});
  return report;
}

// --- states ---

void fill(PayloadReader& read, SessionStatus::Loading& s) { s.what = read.text("what"); }
void fill(PayloadReader& read, SessionStatus::Listening& s) { s.device = read.text("device"); }
void fill(PayloadReader& read, SessionStatus::Waiting& s) { s.reason = read.text("reason"); }
void fill(PayloadReader& read, SessionStatus::Permission& s) {
  // An absent source means the microphone. That case assigns nothing and relies on the default of
  // `s.source`, which is why "mic" appears only as the word that is not refused.
  const std::string source = read.optional_text("source").value_or("mic");
  if (source == "system") {
    s.source = engine::PermissionSource::System;
  } else if (source != "mic") {
    read.refuse("unknown source " + in_quotes(source));
  }
  s.denied = read.flag("denied");
  s.phone = read.flag("phone");
}
void fill(PayloadReader&, SessionStatus::Paused&) {}
void fill(PayloadReader& read, SessionStatus::Failed& s) {
  // A payload without a code gets the general engine failure code, while `error` has no such
  // replacement.
  s.code = read.optional_text("code").value_or(std::string(engine::kEngineFailureCode));
  s.error = read.text("error");
}

// --- notices ---

void fill(PayloadReader& read, Notice::RecognizerFellBack& n) {
  n.wanted = read.text("wanted");
  n.used = read.text("used");
  n.on_cpu = read.flag("on_cpu");
  n.error = read.text("error");
}
void fill(PayloadReader& read, Notice::RecognitionOn& n) { n.accelerator = read.text("accelerator"); }
void fill(PayloadReader& read, Notice::RecognitionSlow& n) { n.too_slow = read.flag("too_slow"); }
void fill(PayloadReader& read, Notice::RecognitionOnCpu& n) {
  n.free_mb = read.u64("free_mb");
  n.needed_mb = read.u64("needed_mb");
}
void fill(PayloadReader& read, Notice::SpeakersUnavailable& n) { n.reason = read.text("reason"); }
void fill(PayloadReader& read, Notice::SeparationOff& n) {
  n.slow = read.flag("slow");
  n.error = read.text("error");
}
void fill(PayloadReader& read, Notice::RecognitionSkipped& n) { n.error = read.text("error"); }
void fill(PayloadReader&, Notice::RecognitionInCloud&) {}
void fill(PayloadReader& read, Notice::RecognitionOnDevice& n) { n.reason = read.text("reason"); }
void fill(PayloadReader& read, Notice::RecognitionReloaded& n) { n.error = read.text("error"); }
void fill(PayloadReader& read, Notice::RecognizerRetry& n) { n.error = read.text("error"); }
void fill(PayloadReader& read, Notice::AudioDropped& n) { n.frames = read.u64("frames"); }
void fill(PayloadReader&, Notice::NotesLoading&) {}
void fill(PayloadReader&, Notice::NotesReady&) {}
void fill(PayloadReader& read, Notice::NotesUnavailable& n) { n.reason = read.text("reason"); }
void fill(PayloadReader&, Notice::TranslationWarming&) {}
void fill(PayloadReader& read, Notice::TranslationReady& n) {
  n.device = read.optional_text("device");
  n.backend = read.optional_text("backend");
  n.model = read.optional_text("model");
  // `n.fallback` is set only when the object is there, so its presence alone says that a fallback
  // took place.
  if (const json* fallback = read.object("fallback")) {
    inner(read, "fallback", *fallback, [&](PayloadReader& f) {
      const std::string word = f.text("reason");
      // 7 makes the search cover the values 0 to 6 of EngineStatus.
      const auto status = enum_named<translate::EngineStatus>(word, 7, translate::engine_status_word);
      if (!status) f.refuse("unknown reason " + in_quotes(word));
      // After an unknown reason NotBuilt only fills the field; the refusal above goes through
      // `inner` to the outer reader, and the event is rejected.
      n.fallback = Notice::TranslationFallback{.reason = status.value_or(translate::EngineStatus::NotBuilt),
                                               .base_model = f.flag("base_model")};
    });
  }
}
void fill(PayloadReader& read, Notice::TranslationRestarting& n) { n.reason = read.text("reason"); }
void fill(PayloadReader&, Notice::TranslationRestored&) {}
void fill(PayloadReader& read, Notice::TranslationUnavailable& n) { n.error = read.text("error"); }
void fill(PayloadReader& read, Notice::CloudUnavailable& n) { n.reason = read.text("reason"); }
void fill(PayloadReader&, Notice::CloudUnreachable&) {}
void fill(PayloadReader& read, Notice::CloudFallback& n) {
  n.why = read.text("why");
  n.took_ms = read.u64("took_ms");
  n.fallbacks = read.u32("fallbacks");
  n.error = read.text("error");
}
void fill(PayloadReader&, Notice::CloudRestored&) {}
void fill(PayloadReader& read, Notice::PackOn& n) { n.id = read.text("id"); }
void fill(PayloadReader& read, Notice::LanguageDetected& n) { n.language = read.text("language"); }
void fill(PayloadReader& read, Notice::ReverseUnheard& n) {
  n.language = read.text("language");
  const std::string word = read.text("reason");
  // The naming function takes a whole UnheardReason, so the lambda wraps each candidate
  // alternative in one.
  auto reason = alternative_named<UnheardReason::Kind>(
      word, [](const UnheardReason::Kind& kind) { return engine::unheard_reason_name(UnheardReason{kind}); });
  if (!reason) {
    read.refuse("unknown reason " + in_quotes(word));
    // The code below dereferences `reason`, so an unknown word has to end the fill here.
    return;
  }
  // The extra members depend on the reason and sit in the notice object itself, not in a nested
  // one. Other reasons have nothing more to read.
  if (auto* room = std::get_if<UnheardReason::NoRoom>(&*reason)) {
    room->free_mb = read.u64("free_mb");
    room->needed_mb = read.u64("needed_mb");
  } else if (auto* files = std::get_if<UnheardReason::NoCpuFiles>(&*reason)) {
    files->free_mb = read.u64("free_mb");
    files->needed_mb = read.u64("needed_mb");
  } else if (auto* failed = std::get_if<UnheardReason::Failed>(&*reason)) {
    failed->error = read.text("error");
  }
  // The move comes last because the pointers above point into `reason` and have just been used to
  // fill it.
  n.reason = UnheardReason{std::move(*reason)};
}
void fill(PayloadReader& read, Notice::OtherLanguage& n) { n.language = read.text("language"); }
void fill(PayloadReader& read, Notice::TranslationSpeed& n) {
  n.tokens_per_second = read.u32("tokens_per_second");
  // A missing tier counts as real-time, but a tier that is present with a word outside the three
  // names is refused.
  const std::string word = read.optional_text("tier").value_or("real-time");
  const auto tier = enum_named<engine::SpeedTier>(word, 3, engine::speed_tier_name);
  if (!tier) read.refuse("unknown tier " + in_quotes(word));
  n.tier = tier.value_or(engine::SpeedTier::RealTime);
}
void fill(PayloadReader& read, Notice::FallingBehind& n) { n.drafts_off = read.flag("drafts_off"); }
void fill(PayloadReader&, Notice::CaughtUp&) {}
void fill(PayloadReader&, Notice::DraftsBack&) {}
void fill(PayloadReader& read, Notice::AppAudio& n) {
  n.app = read.text("app");
  n.alone = read.flag("alone");
  n.denied = read.flag("denied");
}
void fill(PayloadReader& read, Notice::OwnPlayback& n) { n.unheard = read.flag("unheard"); }
void fill(PayloadReader& read, Notice::NoSound& n) {
  n.silent = read.flag("silent");
  n.seconds = read.u32("seconds");
}

// --- answers ---

void fill(PayloadReader& read, AnswerOutcome::Found& found) {
  found.text = read.text("text");
  found.lines = read.ids("lines");
}
void fill(PayloadReader&, AnswerOutcome::NotSaid&) {}
// Both members are read from the object that also holds the answer's id and question, which is why
// the text has the longer name "withheld_answer".
void fill(PayloadReader& read, AnswerOutcome::Withheld& withheld) {
  withheld.withheld_answer = read.text("withheld_answer");
  withheld.unsupported = read.texts("unsupported");
}
void fill(PayloadReader&, AnswerOutcome::NoLines&) {}
void fill(PayloadReader&, AnswerOutcome::Unavailable&) {}

// --- notes ---

engine::MeetingNotes notes_of(PayloadReader& read) {
  engine::MeetingNotes notes;
  if (const json* summary = read.object("summary")) {
    inner(read, "summary", *summary, [&](PayloadReader& s) {
      // The braces evaluate their members from left to right, so when several are bad the error
      // belongs to the first one written here. Without a summary object `notes.summary` stays
      // unset.
      notes.summary = engine::NotesSummary{
          .text = s.text("text"), .first_line = s.u64("first_line"), .last_line = s.u64("last_line")};
    });
  }
  each_object(read, "topics",
              [&](PayloadReader& t) { notes.topics.push_back({.title = t.text("title"), .line = t.u64("line")}); });
  each_object(read, "decisions", [&](PayloadReader& d) {
    // `topic` and, for actions, `owner` and `due` are read as optional, so an entry without them
    // is accepted and the fields stay unset.
    notes.decisions.push_back({.topic = d.optional_u64("topic"), .text = d.text("text"), .lines = d.ids("lines")});
  });
  each_object(read, "actions", [&](PayloadReader& a) {
    notes.actions.push_back({.topic = a.optional_u64("topic"),
                             .task = a.text("task"),
                             .lines = a.ids("lines"),
                             .owner = a.optional_text("owner"),
                             .due = a.optional_text("due")});
  });
  return notes;
}

// --- events ---

void fill(PayloadReader&, Event::Status&) {}  // read apart: its state names the alternative
void fill(PayloadReader& read, Event::Partial& e) {
  e.id = read.u64("id");
  e.source = read.text("source");
  e.tail = read.text("tail");
  e.speaker = read.optional_u32("speaker");
  e.lang = lang_of(read, "lang");
}
void fill(PayloadReader& read, Event::Draft& e) {
  e.id = read.u64("id");
  e.source = read.text("source");
  e.target = read.text("target");
  // The count is read together with its unit: "masked":5 with "masked_unit":"chars" gives 5 and
  // MaskUnit::Chars, and without a unit the same 5 counts words.
  e.masked.count = read.u32("masked");
  const std::string unit = read.optional_text("masked_unit").value_or("words");
  const auto found = enum_named<engine::MaskUnit>(unit, 2, engine::mask_unit_name);
  if (!found) read.refuse("unknown masked_unit " + in_quotes(unit));
  // The fallback value keeps the assignment valid after a refusal; it doesn't make an unknown unit
  // acceptable.
  e.masked.unit = found.value_or(engine::MaskUnit::Words);
  e.speaker = read.optional_u32("speaker");
  e.lang = lang_of(read, "lang");
  e.delay_ms = read.optional_u32("delay_ms");
}
// `checked` is not read, as line_payload works it out from the pair, the texts, `untranslated` and
// the error, and the event has no field filled from it here.
void fill(PayloadReader& read, Event::Line& e) {
  e.id = read.u64("id");
  e.source = read.text("source");
  e.target = read.text("target");
  e.pair = lang_of(read, "lang");
  // Joins the codes again, "en" and "ko" to "en-ko". With either one empty `lang` is left alone,
  // as it would otherwise become a fragment such as "en-".
  if (!e.pair.source.empty() && !e.pair.target.empty()) e.lang = e.pair.source + "-" + e.pair.target;
  e.numbers = numbers_of(read);
  e.untranslated = read.flag("untranslated");
  e.negation_flipped = read.flag("negation_flipped");
  e.latency = static_cast<float>(read.number("latency"));
  e.error = read.optional_text("error");
  e.speaker = read.optional_u32("speaker");
  e.overlapping = read.flag("overlapping");
  // Phrase and note come from one object, so both are set or neither is. That matches
  // nuance_object, which writes null for a line without a remark.
  if (const json* nuance = read.object("nuance")) {
    inner(read, "nuance", *nuance, [&](PayloadReader& n) {
      e.phrase = n.text("phrase");
      e.nuance = n.text("note");
    });
  }
  e.unsure = read.texts("unsure");
  each_object(read, "glossary", [&](PayloadReader& g) {
    e.glossary.push_back({.name = g.text("name"), .rendering = g.text("expected")});
  });
  each_object(read, "jargon", [&](PayloadReader& j) {
    // `said` and `shown` are optional, so the null that line_payload writes for an unset one comes
    // back as unset.
    e.jargon.push_back({.term = j.text("term"), .said = j.optional_text("said"), .shown = j.optional_text("shown")});
  });
  e.aside = read.flag("brief");
  const std::string via = read.optional_text("via").value_or("device");
  // "device" has no LineVia value: it stands for an unset `via` and must be taken out before the
  // search, which would refuse it.
  if (via != "device") {
    e.via = enum_named<engine::LineVia>(via, 4, engine::line_via_name);
    if (!e.via) read.refuse("unknown via " + in_quotes(via));
  }
}
void fill(PayloadReader& read, Event::Also& e) {
  e.id = read.u64("id");
  e.lang = read.text("lang");
  e.text = read.text("text");
  e.untranslated = read.flag("untranslated");
  e.numbers = numbers_of(read);
  e.error = read.optional_text("error");
}
void fill(PayloadReader& read, Event::SpeakerName& e) {
  e.speaker = read.u32("speaker");
  e.name = read.text("name");
  e.line = read.u64("line");
}
void fill(PayloadReader& read, Event::Labelled& e) {
  each_tuple(read, "lines", 2, [&](const json& item) {
    const auto line = base::json_unsigned(item[0]);
    const auto speaker = json_u32(item[1]);
    if (!line || !speaker) return false;
    e.lines.push_back({.line = *line, .speaker = *speaker});
    return true;
  });
  // The order inside the pair matters: in [4, 1] speaker 4 is retired and speaker 1 is kept.
  each_tuple(read, "merged", 2, [&](const json& item) {
    const auto retired = json_u32(item[0]);
    const auto kept = json_u32(item[1]);
    if (!retired || !kept) return false;
    e.merged.push_back({.retired = *retired, .kept = *kept});
    return true;
  });
}
void fill(PayloadReader& read, Event::Discard& e) { e.id = read.u64("id"); }
void fill(PayloadReader& read, Event::Heard& e) {
  e.id = read.u64("id");
  e.from = read.number("from");
  e.to = read.number("to");
  // Read as optional because heard_payload does not write it; an absent `mark` has to be accepted.
  e.mark = read.optional_flag("mark");
}
void fill(PayloadReader&, Event::Music&) {}
void fill(PayloadReader& read, Event::NameCalled& e) {
  e.line = read.u64("line");
  e.name = read.text("name");
  e.addressed = read.flag("addressed");
}
void fill(PayloadReader& read, Event::Recall& e) {
  e.first_line = read.optional_u64("first_line");
  e.last_line = read.optional_u64("last_line");
  e.summary = read.optional_text("summary");
  // The flag decides whether the withheld members are looked at. When it is false they are not
  // read, and `e.withheld` stays unset.
  if (read.flag("withheld")) {
    e.withheld =
        Event::RecallWithheld{.answer = read.text("withheld_summary"), .unsupported = read.texts("unsupported")};
  }
}
void fill(PayloadReader& read, Event::Answer& e) {
  e.id = read.u64("id");
  e.question = read.text("question");
  const std::string word = read.text("outcome");
  // Only selects the alternative; its fields are still defaults until the visit below.
  auto outcome = alternative_named<AnswerOutcome::Kind>(
      word, [](const AnswerOutcome::Kind& kind) { return engine::answer_outcome_name(AnswerOutcome{kind}); });
  if (!outcome) {
    read.refuse("unknown outcome " + in_quotes(word));
    // Leaves before the visit, which dereferences `outcome`. The event keeps its default outcome
    // and is rejected through the refusal.
    return;
  }
  // The same reader is passed on because the members of the outcome lie beside "id" and
  // "question". The visit needs a `fill` overload for each alternative of the variant, even an
  // empty one, or this does not compile. It must run before the move below.
  std::visit([&](auto& kind) { fill(read, kind); }, *outcome);
  e.outcome = AnswerOutcome{std::move(*outcome)};
}
void fill(PayloadReader& read, Event::Notes& e) { e.notes = notes_of(read); }
void fill(PayloadReader& read, Event::FinalNotes& e) { e.notes = notes_of(read); }
void fill(PayloadReader& read, Event::NotesTranslated& e) {
  e.language = read.text("language");
  e.from = read.text("from");
  // The pairs are [text, translation], and both have to be strings; null is not accepted for a
  // translation here, unlike in the lines of a slide.
  each_tuple(read, "texts", 2, [&](const json& item) {
    if (!item[0].is_string() || !item[1].is_string()) return false;
    e.texts.push_back({.text = item[0].get<std::string>(), .translation = item[1].get<std::string>()});
    return true;
  });
  e.complete = read.flag("complete");
}
void fill(PayloadReader& read, Event::Slide& e) {
  e.language = read.text("language");
  e.from = read.text("from");
  each_tuple(read, "lines", 3, [&](const json& item) {
    // The types are checked first so that the `get` calls below cannot throw. ["Agenda", null,
    // false] is valid and gives a line that has no translation and is not done, while a number in
    // the second place is refused.
    if (!item[0].is_string() || !(item[1].is_string() || item[1].is_null()) || !item[2].is_boolean()) return false;
    e.lines.push_back({.text = item[0].get<std::string>(),
                       .translation = item[1].is_string() ? std::optional(item[1].get<std::string>()) : std::nullopt,
                       .done = item[2].get<bool>()});
    return true;
  });
  e.complete = read.flag("complete");
}
void fill(PayloadReader& read, Event::Reply& e) {
  e.written = read.text("written");
  e.source = read.optional_text("source");
  e.error = read.optional_text("error");
}
void fill(PayloadReader& read, Event::NotRetranslated& e) {
  e.id = read.u64("id");
  const std::string why = read.text("why");
  const auto reason = enum_named<engine::NotRetranslatedReason>(why, 4, engine::not_retranslated_reason_name);
  if (!reason) read.refuse("unknown why " + in_quotes(why));
  // As with the other words, the replacement only fills the field of an event that the refusal has
  // already condemned.
  e.reason = reason.value_or(engine::NotRetranslatedReason::Same);
  e.error = read.optional_text("error");
}
void fill(PayloadReader& read, Event::Notice& e) {
  // The particular notice is named under "notice", since "kind" already holds the name of the
  // event.
  const std::string word = read.text("notice");
  auto notice = alternative_named<Notice::Kind>(
      word, [](const Notice::Kind& kind) { return engine::notice_name(engine::notice_kind(Notice{kind})); });
  if (!notice) {
    read.refuse("unknown notice " + in_quotes(word));
    return;
  }
  // Members of the notice are read from the same flat object as the word itself.
  std::visit([&](auto& kind) { fill(read, kind); }, *notice);
  e.notice = Notice{std::move(*notice)};
}
void fill(PayloadReader& read, Event::Timing& e) {
  e.id = read.u64("id");
  e.handed_ms = read.u32("handed_ms");
  e.queued_ms = read.u32("queued_ms");
  e.end_wait_ms = read.optional_u32("end_wait_ms");
  e.recognized_ms = read.optional_u32("recognized_ms");
  e.translated_ms = read.u32("translated_ms");
  e.published_ms = read.u32("published_ms");
  // Without a gate object both `e.gate` and the counts of what ran keep their defaults.
  if (const json* gate = read.object("gate")) {
    inner(read, "gate", *gate, [&](PayloadReader& g) {
      e.gate = Event::TimingGate{.to_gate_ms = g.u32("to_gate_ms"),
                                 .waited_ms = g.u32("waited_ms"),
                                 .sent_ms = g.u32("sent_ms"),
                                 .requests = g.u32("requests")};
      // "ran" is nested in "gate" in the payload but lands in fields of the event itself. The
      // presence of the object is what sets `e.ran`, even if the counts in it are all 0.
      if (const json* ran = g.object("ran")) {
        e.ran = true;
        inner(g, "ran", *ran, [&](PayloadReader& r) {
          // These counts are read as 16-bit numbers, unlike the 32-bit times above.
          e.own_finals = r.u16("own_finals");
          e.own_drafts = r.u16("own_drafts");
          e.own_notes = r.u16("own_notes");
          e.other_finals = r.u16("other_finals");
          e.other_drafts = r.u16("other_drafts");
          e.other_notes = r.u16("other_notes");
        });
      }
    });
  }
}

// Session states need their own path because the word that selects the alternative is "state", and
// the event around it has no other members to fill.
Result<Event> status_from(PayloadReader& read) {
  const std::string word = read.text("state");
  auto status = alternative_named<SessionStatus::Kind>(
      word, [](const SessionStatus::Kind& kind) { return engine::status_state_name(SessionStatus{kind}); });
  if (!status) return fail(ErrorKind::InvalidInput, "unknown state " + in_quotes(word));
  std::visit([&](auto& kind) { fill(read, kind); }, *status);
  // The check stands between filling and building the event, so a refused member turns into an
  // error and not into a status with default fields.
  TAVRO_TRY(read.done());
  return Event{Event::Status{SessionStatus{std::move(*status)}}};
}

}  // namespace

Result<Event> event_from_payload(const json& payload) {
  PayloadReader read(payload);
  // An error the reader already has from the payload itself is returned before any member is
  // looked up.
  TAVRO_TRY(read.done());
  const std::string kind = read.text("kind");
  // Checked again before the word is used, so that a refused "kind" is reported as such and not as
  // an unknown kind.
  TAVRO_TRY(read.done());
  // Has to come before the general path, whose `fill` for Status does nothing and would return a
  // default status.
  if (kind == "state") return status_from(read);
  auto event =
      alternative_named<Event::Kind>(kind, [](const Event::Kind& k) { return engine::event_kind_name(Event{k}); });
  if (!event) return fail(ErrorKind::InvalidInput, "unknown kind " + in_quotes(kind));
  // "notes" names both the running notes and the final ones; `final` tells them apart.
  if (kind == "notes" && read.flag("final")) event = Event::Kind{Event::FinalNotes{}};
  // The reader goes on past errors inside the fills, so this call reports nothing by itself;
  // `done` below turns a recorded error into the result.
  std::visit([&](auto& k) { fill(read, k); }, *event);
  TAVRO_TRY(read.done());
  return Event{std::move(*event)};
}

}  // namespace tavro::app::engine_host
