// The list records of replies, events and saved data, across the parts that build them: each builder's items
// as the pages and the settings file read them, key order included (compared as written text).
#include "engine_host/payloads/list_records.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/windows/screens.h"
#include "settings/list_records.h"

namespace tavro::app::engine_host {
namespace {

using engine::Event;
using nlohmann::json;

// `written` owns text the builder has already dumped, and `expected` points at a string literal.
// Comparing a std::string with a const char* compares the characters, so key order, number form
// and a null member all count.
struct RecordCase {
  const char* what;
  std::string written;
  const char* expected;
};

// The input arrays are locals, so the builders have to run and be dumped here, before the arrays
// go out of scope; the rows returned hold just strings and literals.
std::vector<RecordCase> record_cases() {
  const engine::TermMention hits[] = {{"hypervisor", "하이퍼바이저"}, {"Kubernetes", "쿠버네티스"}};
  // The fields are term, said and shown, in that order: SLA has no shown form, p99 no said form.
  // An empty optional must come out as null with its key still there.
  const translate::JargonHit jargon[] = {{"SLA", "SLA", std::nullopt}, {"p99", std::nullopt, "p99"}};
  const engine::NotesTopic topics[] = {{"Budget", 3}, {"Hiring", 9}};
  const engine::NotesDecision decisions[] = {{std::nullopt, "Ship in May", {3, 4}}, {1, "Hire two", {9}}};
  // The first field is the topic number, so 0 is a real topic and must be written as 0, while
  // nullopt becomes null.
  const engine::NotesAction actions[] = {{0, "Draft the plan", {5}, "Mina", "Friday"},
                                         {std::nullopt, "Call the vendor", {}, std::nullopt, std::nullopt}};
  // The byte 0xff occurs in no valid UTF-8 text, and json::dump() with its default settings throws
  // on such a string. So the replacement by U+FFFD must have happened before the dump.
  const Event::TranslatedText texts[] = {{"Budget", "예산"}, {"bad \xff", "x"}};
  const Event::SlideLine slide[] = {{"Agenda", "안건", true}, {"Budget", std::nullopt, false}};
  const core::Screen screens[] = {{std::nullopt, 800, 600}, {"DP-1", 2560, 1440}};
  // The outer optional holds a value, and that value is an empty name; assigning std::nullopt
  // would leave the outer one empty instead. The empty name matches the unnamed 800 by 600 screen,
  // which becomes primary.
  const std::optional<std::optional<std::string>> nameless_primary = std::optional<std::string>();
  const std::optional<std::optional<std::string>> named_primary = std::optional<std::string>("DP-1");
  // The dumps are compact, and nlohmann::json sorts its keys, hence height before name. The two
  // window places differ: they keep x, y, width, height. Their extreme row needs signed 32 bits
  // for x and y but unsigned for the sizes, since 4294967295 read as signed would be -1.
  return {
      {"glossary hits", glossary_hit_rows(hits).dump(),
       R"([{"expected":"하이퍼바이저","name":"hypervisor"},{"expected":"쿠버네티스","name":"Kubernetes"}])"},
      {"jargon, either form missing", jargon_rows(jargon).dump(),
       R"([{"said":"SLA","shown":null,"term":"SLA"},{"said":null,"shown":"p99","term":"p99"}])"},
      {"note topics", note_topic_rows(topics).dump(), R"([{"line":3,"title":"Budget"},{"line":9,"title":"Hiring"}])"},
      {"note decisions, with and without a topic", note_decision_rows(decisions).dump(),
       R"([{"lines":[3,4],"text":"Ship in May","topic":null},{"lines":[9],"text":"Hire two","topic":1}])"},
      {"note actions, owner and due optional", note_action_rows(actions).dump(),
       R"([{"due":"Friday","lines":[5],"owner":"Mina","task":"Draft the plan","topic":0},)"
       R"({"due":null,"lines":[],"owner":null,"task":"Call the vendor","topic":null}])"},
      {"translated texts as pairs, bad UTF-8 replaced", translated_text_rows(texts).dump(),
       R"([["Budget","예산"],["bad �","x"]])"},
      {"slide lines as triples", slide_line_rows(slide).dump(), R"([["Agenda","안건",true],["Budget",null,false]])"},
      {"empty lists", glossary_hit_rows({}).dump() + jargon_rows({}).dump() + slide_line_rows({}).dump(), "[][][]"},
      {"screens: a nameless primary matches the nameless monitor", core::screens_rows(screens, nameless_primary).dump(),
       R"([{"height":600,"name":null,"number":1,"primary":true,"width":800},)"
       R"({"height":1440,"name":"DP-1","number":2,"primary":false,"width":2560}])"},
      {"screens: a named primary matches by name", core::screens_rows(screens, named_primary).dump(),
       R"([{"height":600,"name":null,"number":1,"primary":false,"width":800},)"
       R"({"height":1440,"name":"DP-1","number":2,"primary":true,"width":2560}])"},
      {"meeting pairs in the table's order", settings::meeting_pair_rows().dump(),
       R"([{"experimental":false,"id":"en-ko","identifies":false,"source":"en","target":"ko"},)"
       R"({"experimental":true,"id":"en-ja","identifies":false,"source":"en","target":"ja"},)"
       R"({"experimental":true,"id":"en-zh","identifies":false,"source":"en","target":"zh"},)"
       R"({"experimental":false,"id":"en-es","identifies":false,"source":"en","target":"es"},)"
       R"({"experimental":true,"id":"ja-en","identifies":true,"source":"ja","target":"en"},)"
       R"({"experimental":true,"id":"zh-en","identifies":true,"source":"zh","target":"en"},)"
       R"({"experimental":false,"id":"es-en","identifies":false,"source":"es","target":"en"}])"},
      {"a window's place in its declared order", settings::geometry_value({-8, 20, 620, 520}).dump(),
       R"({"x":-8,"y":20,"width":620,"height":520})"},
      {"a window's place at the ends of its ranges",
       settings::geometry_value({INT32_MIN, INT32_MAX, UINT32_MAX, 0}).dump(),
       R"({"x":-2147483648,"y":2147483647,"width":4294967295,"height":0})"},
  };
}

TEST(ListRecords, EachBuilderWritesItsItemsInItsSourcesOrderWithThePartsKeys) {
  for (const RecordCase& c : record_cases()) EXPECT_EQ(c.written, c.expected) << c.what;
}

TEST(ListRecords, TheSettingsFileWritesACaptionWindowsPlaceInItsDeclaredOrder) {
  settings::Settings record;
  record.caption_window = settings::Geometry{-8, 20, 620, 520};
  record.caption_windows["DP-1"] = settings::Geometry{1, 2, 3, 4};
  const std::string compact = settings::settings_to_text(record);
  EXPECT_NE(compact.find(R"("caption_window":{"x":-8,"y":20,"width":620,"height":520})"), std::string::npos);
  EXPECT_NE(compact.find(R"("caption_windows":{"DP-1":{"x":1,"y":2,"width":3,"height":4}})"), std::string::npos);
  const std::string indented = settings::settings_to_file_text(record);
  // Indented text has a space after the colon. The values are part of the search so that it hits
  // caption_window and not the DP-1 entry, whose x is 1 and height 4.
  const auto x = indented.find("\"x\": -8");
  const auto height = indented.find("\"height\": 520");
  // find returns npos, the largest size_t, when nothing matches, so an absent height would let the
  // last comparison pass; the ASSERTs stop the test before that.
  ASSERT_NE(x, std::string::npos);
  ASSERT_NE(height, std::string::npos);
  EXPECT_LT(x, indented.find("\"y\": 20"));
  EXPECT_LT(indented.find("\"width\": 620"), height);
}

}  // namespace
}  // namespace tavro::app::engine_host
