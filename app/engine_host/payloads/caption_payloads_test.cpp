/*
 * Pins the exact JSON text of the caption payloads and the conditions under which a line's numbers
 * are checked. The events go in through on_engine_event, so the choice of payload function by
 * event type is covered along with the function itself. Whole objects are compared as text; where
 * one member is of interest, it is picked out of the JSON instead.
 */
#include "engine_host/payloads/caption_payloads.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/json.h"
#include "engine_host/payloads/event_payload.h"
#include "engine_host/payloads/line_checked.h"
#include "translate/checks/pack_checks.h"
#include "translate/packs/language_pack.h"

namespace tavro::app::engine_host {
namespace {

using engine::Event;
using engine::LineVia;
using engine::MaskUnit;

// Dumping to text makes the comparison strict: a missing member, an extra one or a null in place
// of "" all fail. The default nlohmann object keeps its keys sorted, so the golden texts list
// members by key and not in the order they were assigned.
std::string payload(const Event& event) { return base::dump_json(on_engine_event(event)); }

// This is 4294967297, one past what 32 bits hold plus one more; an id cut to 32 bits anywhere on
// the way would show up as 1.
constexpr std::uint64_t kAbove32Bits = (1ull << 32) + 1;

TEST(CaptionPayloads, EachKindHasItsMembers) {
  struct Case {
    const char* what;
    Event event;
    const char* golden;
  };
  // Fields left out of an initializer keep their defaults, so the goldens also show how unset
  // values are written: the second draft has no source or target and gives "" for both, but null
  // for its speaker.
  const Case cases[] = {
      {"a partial without a speaker keeps the member as null",
       Event::Partial{.id = kAbove32Bits, .source = "so we", .tail = "we", .lang = {"en", "ko"}},
       R"({"id":4294967297,"kind":"partial","lang":{"source":"en","target":"ko"},"source":"so we","speaker":null,)"
       R"("tail":"we"})"},
      {"a draft masked in words",
       Event::Draft{.id = 3,
                    .source = "so we ship",
                    .target = "그래서 우리는",
                    .masked = {.count = 2},
                    .speaker = 1,
                    .lang = {"en", "ko"}},
       R"({"delay_ms":null,"id":3,"kind":"draft","lang":{"source":"en","target":"ko"},"masked":2,)"
       R"("masked_unit":"words","source":"so we ship","speaker":1,"target":"그래서 우리는"})"},
      {"a draft masked in characters, with its delay",
       Event::Draft{.id = 4, .masked = {.count = 5, .unit = MaskUnit::Chars}, .lang = {"en", "ja"}, .delay_ms = 250},
       R"({"delay_ms":250,"id":4,"kind":"draft","lang":{"source":"en","target":"ja"},"masked":5,)"
       R"("masked_unit":"chars","source":"","speaker":null,"target":""})"},
      {"an extra translation names its language as a plain code",
       Event::Also{.id = 9,
                   .lang = "ja",
                   .text = "",
                   .untranslated = true,
                   .numbers = {{.text = "12"}, {.text = "12"}},
                   .error = "no pack"},
       R"({"error":"no pack","id":9,"kind":"also","lang":"ja","numbers":["12","12"],"text":"","untranslated":true})"},
      {"a dropped line", Event::Discard{.id = 11}, R"({"id":11,"kind":"discard"})"},
      {"a heard span", Event::Heard{.id = 2, .from = 1.5, .to = 3.25, .mark = true},
       R"({"from":1.5,"id":2,"kind":"heard","to":3.25})"},
      {"a heard span that is not finite",
       Event::Heard{
           .id = 2, .from = std::numeric_limits<double>::infinity(), .to = std::numeric_limits<double>::quiet_NaN()},
       R"({"from":null,"id":2,"kind":"heard","to":null})"},
      {"music", Event::Music{}, R"({"kind":"music"})"},
  };
  // The description is printed on a mismatch, because the loop gives all cases the same source
  // line.
  for (const Case& c : cases) EXPECT_EQ(payload(c.event), c.golden) << c.what;
}

TEST(CaptionPayloads, ALineListsEveryMemberInByteOrder) {
  // Speaker, error and `via` are left unset, as is `shown` of the jargon entry, to show null for
  // the first two and the last, and "device" for `via`. The number finding has a kind as well, yet
  // only its text "4" reaches the payload. The latency 1.25 is exact in binary and so prints
  // without rounding digits.
  const Event::Line line{
      .id = kAbove32Bits,
      .source = "Let's break a leg at 3.",
      .target = "3시에 잘해 봐요.",
      .lang = "en-ko",
      .pair = {"en", "ko"},
      .numbers = {{.text = "4", .kind = numguard::FindingKind::MissingNumber}},
      .untranslated = true,  // keeps `checked` empty whatever the numbers
      .negation_flipped = true,
      .latency = 1.25F,
      .overlapping = true,
      .nuance = "wishes good luck",
      .phrase = "break a leg",
      .unsure = {"leg"},
      .glossary = {{.name = "Jira", .rendering = "지라"}, {.name = "Anika", .rendering = "아니카"}},
      .jargon = {{.term = "KPI", .said = "KPI"}},
      .aside = true,
  };
  EXPECT_EQ(payload(line),
            R"({"brief":true,"checked":[],"error":null,)"
            R"("glossary":[{"expected":"지라","name":"Jira"},{"expected":"아니카","name":"Anika"}],"id":4294967297,)"
            R"("jargon":[{"said":"KPI","shown":null,"term":"KPI"}],"kind":"line",)"
            R"("lang":{"source":"en","target":"ko"},"latency":1.25,"negation_flipped":true,)"
            R"("nuance":{"note":"wishes good luck","phrase":"break a leg"},"numbers":["4"],"overlapping":true,)"
            R"("source":"Let's break a leg at 3.","speaker":null,"target":"3시에 잘해 봐요.","unsure":["leg"],)"
            R"("untranslated":true,"via":"device"})");
}

TEST(CaptionPayloads, ALineSaysWhereItsTranslationCameFrom) {
  struct Case {
    std::optional<LineVia> via;
    const char* word;
  };
  // Unset comes first because it is the one case without an enumerator of its own.
  const Case cases[] = {{std::nullopt, "device"},
                        {LineVia::Cloud, "cloud"},
                        {LineVia::Refined, "refined"},
                        {LineVia::Fallback, "fallback"},
                        {LineVia::Retranslated, "retranslated"}};
  for (const Case& c : cases) {
    const nlohmann::json out = on_engine_event(Event::Line{.via = c.via});
    EXPECT_EQ(out["via"], c.word);
    EXPECT_EQ(out["nuance"], nullptr);  // no idiom remark
    EXPECT_EQ(out["brief"], false);
  }
}

TEST(CaptionPayloads, ALinesLatencyIsItsSecondsOrNull) {
  struct Case {
    float latency;
    const char* shown;
  };
  // The finite values are exact in binary, so their text does not depend on how a float is widened
  // or rounded.
  const Case cases[] = {
      {0.75F, "0.75"},
      {0.0F, "0.0"},
      {12.5F, "12.5"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Comparing the dumped text keeps 0.0 apart from an integer 0 and shows null as a plain word.
    EXPECT_EQ(on_engine_event(Event::Line{.latency = c.latency})["latency"].dump(), c.shown);
  }
}

TEST(LineChecked, OnlyATranslatedLineOfABuiltInPairIsChecked) {
  const std::string source = "회의는 3시에 시작하고 15명이 옵니다.";
  const std::string target = "The meeting starts at 3 and 15 people are coming.";
  struct Case {
    const char* what;
    engine::Lang pair;
    bool untranslated;
    bool error;
  };
  // Each case departs from the checked call further down, {"ko", "en"} with both flags false, in
  // its pair or in one flag. The texts stay the same, so an empty result can't be blamed on them.
  const Case unchecked[] = {
      {"untranslated", {"ko", "en"}, true, false},       {"failed", {"ko", "en"}, false, true},
      {"the same language", {"en", "en"}, false, false}, {"a pair without a pack", {"ja", "zh"}, false, false},
      {"a longer code", {"ko-KR", "en"}, false, false},  {"codes in another case", {"KO", "EN"}, false, false},
  };
  for (const Case& c : unchecked) {
    EXPECT_THAT(line_checked(c.pair, source, target, c.untranslated, c.error), ::testing::IsEmpty()) << c.what;
  }

  // The expected list comes from the pack itself, so the test asks whether line_checked uses the
  // right pack and not which numbers that pack finds.
  const std::vector<std::string> shown =
      translate::pack_numbers_shown(*translate::pack_by_code("ko-en"), source, target);
  // If the pack found nothing, the comparisons below would pass on two empty lists and prove
  // nothing.
  ASSERT_THAT(shown, ::testing::Not(::testing::IsEmpty()));
  EXPECT_EQ(line_checked({"ko", "en"}, source, target, false, false), shown);
  // Sends the same line through the whole payload, to show that `checked` is fed from the line's
  // pair and texts.
  const nlohmann::json out = on_engine_event(Event::Line{.source = source, .target = target, .pair = {"ko", "en"}});
  EXPECT_EQ(out["checked"], nlohmann::json(shown));
}

}  // namespace
}  // namespace tavro::app::engine_host
