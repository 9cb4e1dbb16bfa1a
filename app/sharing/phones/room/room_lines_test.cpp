#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sharing/phones/room/phones_room.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;

// A line as the cases name it: "id speaker source_lang:source -> target_lang:target [lang:text ...]".
std::string described(const PhonesRoomLine& room_lines_line) {
  std::string out = std::to_string(room_lines_line.id) + " " +
                    (room_lines_line.speaker ? std::to_string(*room_lines_line.speaker) : "-") + " " +
                    room_lines_line.source_lang + ":" + room_lines_line.source + " -> " + room_lines_line.target_lang +
                    ":" + room_lines_line.target;
  for (const auto& [lang, text] : room_lines_line.also) out += " [" + lang + ":" + text + "]";
  return out;
}

std::vector<std::string> described(const PhonesRoom& room) {
  std::vector<std::string> out;
  for (const PhonesRoomLine& room_lines_line : room.lines) out.push_back(described(room_lines_line));
  return out;
}

std::string room_lines_line(std::uint64_t id, std::string source, std::string target, std::string via = "device") {
  return json{{"kind", "line"},
              {"id", id},
              {"source", source},
              {"target", target},
              {"lang", {{"source", "ko"}, {"target", "en"}}},
              {"speaker", 2},
              {"via", via}}
      .dump();
}

struct Case {
  std::string name;
  std::vector<std::string> payloads;
  std::vector<std::string> lines;
  std::string partial;  // "id speaker text", or "" for none
  std::uint64_t revision;
};

void room_lines_run(const Case& c) {
  SCOPED_TRACE(c.name);
  PhonesRoom room = room_new(std::pair<std::string, std::string>{"ko", "en"});
  for (const std::string& payload : c.payloads) room_apply(room, json::parse(payload));
  EXPECT_EQ(described(room), c.lines);
  const std::string partial = room.partial
                                  ? std::to_string(room.partial->id) + " " +
                                        (room.partial->speaker ? std::to_string(*room.partial->speaker) : "-") + " " +
                                        room.partial->text
                                  : "";
  EXPECT_EQ(partial, c.partial);
  EXPECT_EQ(room.lines_revision, c.revision);
}

TEST(RoomLines, PartialsShowTheLineBeingHeard) {
  const Case cases[] = {
      {"a partial shows until its line comes",
       {R"({"kind":"partial","id":5,"source":"  so we  ","speaker":3})"},
       {},
       "5 3 so we",
       1},
      {"the line it becomes removes it",
       {R"({"kind":"partial","id":5,"source":"so we","speaker":3})", room_lines_line(5, "so we", "그래서")},
       {"5 2 ko:so we -> en:그래서"},
       "",
       2},
      {"a partial newer than the line stays",
       {R"({"kind":"partial","id":7,"source":"next"})", room_lines_line(6, "a", "b")},
       {"6 2 ko:a -> en:b"},
       "7 - next",
       2},
      {"a late partial, not newer than the newest line, is ignored",
       {room_lines_line(5, "a", "b"), R"({"kind":"partial","id":5,"source":"late"})",
        R"({"kind":"partial","id":4,"source":"later"})"},
       {"5 2 ko:a -> en:b"},
       "",
       1},
      {"a partial of white space is ignored", {R"({"kind":"partial","id":5,"source":" \t "})"}, {}, "", 0},
      {"a discard removes its own partial only",
       {R"({"kind":"partial","id":6,"source":"x"})", R"({"kind":"discard","id":7})", R"({"kind":"discard","id":6})"},
       {},
       "",
       2},
      {"a state drops the partial, once",
       {R"({"kind":"partial","id":6,"source":"x"})", R"({"kind":"state","state":"idle"})",
        R"({"kind":"state","state":"idle"})"},
       {},
       "",
       2},
  };
  for (const Case& c : cases) room_lines_run(c);
}

TEST(RoomLines, LinesAreKeptInPlaceAndAgeOut) {
  std::vector<std::string> nine;
  for (std::uint64_t id = 1; id <= 9; ++id) nine.push_back(room_lines_line(id, "s" + std::to_string(id), "t"));
  std::vector<std::string> kept;
  for (std::uint64_t id = 2; id <= 9; ++id)
    kept.push_back(std::to_string(id) + " 2 ko:s" + std::to_string(id) + " -> en:t");
  std::vector<std::string> aged = nine;
  aged.push_back(room_lines_line(1, "s1", "refined late", "refined"));
  const Case cases[] = {
      {"texts are trimmed", {room_lines_line(1, "  안녕  ", "\u3000hello\n")}, {"1 2 ko:안녕 -> en:hello"}, "", 1},
      {"an empty translation is stored as the source in its language",
       {room_lines_line(1, "안녕", "  ")},
       {"1 2 ko:안녕 -> ko:안녕"},
       "",
       1},
      {"a line without text is ignored", {room_lines_line(1, " ", "")}, {}, "", 0},
      {"only the last 8 lines are kept", nine, kept, "", 9},
      {"a refined line replaces its translation in place",
       {room_lines_line(1, "안녕", "hi"), R"({"kind":"also","id":1,"lang":"ja","text":"やあ"})",
        room_lines_line(2, "네", "yes"),
        R"({"kind":"line","id":1,"source":"ignored","target":"hello there","lang":{"source":"xx","target":"en"},"speaker":5,"via":"refined"})"},
       {"1 2 ko:안녕 -> en:hello there [ja:やあ]", "2 2 ko:네 -> en:yes"},
       "",
       4},
      {"a retranslated line with no translation takes its source's language",
       {room_lines_line(1, "안녕", "hi"), room_lines_line(1, "안녕하세요", "", "retranslated")},
       {"1 2 ko:안녕 -> ko:안녕하세요"},
       "",
       2},
      {"a refined line that aged out changes nothing", aged, kept, "", 9},
      {"a refined line for no line changes nothing", {room_lines_line(3, "a", "b", "retranslated")}, {}, "", 0},
      {"another via is a new line",
       {room_lines_line(1, "a", "b"), room_lines_line(1, "a", "c", "cloud")},
       {"1 2 ko:a -> en:b", "1 2 ko:a -> en:c"},
       "",
       2},
  };
  for (const Case& c : cases) room_lines_run(c);
}

TEST(RoomLines, AlsoGivesALineAFurtherLanguage) {
  const Case cases[] = {
      {"an also is added, and a second one of its language replaces it",
       {room_lines_line(1, "안녕", "hi"), R"({"kind":"also","id":1,"lang":" ja ","text":"やあ"})",
        R"({"kind":"also","id":1,"lang":"es","text":"hola"})",
        R"({"kind":"also","id":1,"lang":"ja","text":"こんにちは"})"},
       {"1 2 ko:안녕 -> en:hi [es:hola] [ja:こんにちは]"},
       "",
       4},
      {"an also without a language or text, or for no line, changes nothing",
       {room_lines_line(1, "안녕", "hi"), R"({"kind":"also","id":1,"lang":"","text":"x"})",
        R"({"kind":"also","id":1,"lang":"ja","text":"  "})", R"({"kind":"also","id":2,"lang":"ja","text":"x"})"},
       {"1 2 ko:안녕 -> en:hi"},
       "",
       1},
  };
  for (const Case& c : cases) room_lines_run(c);
}

// Engine payloads are read defensively: a member of the wrong JSON type counts as missing.
TEST(RoomLines, MembersOfTheWrongTypeCountAsMissing) {
  const std::string partial = R"({"kind":"partial","id":6,"source":"x"})";
  const Case cases[] = {
      {"no kind", {R"({"id":1,"source":"a","target":"b"})"}, {}, "", 0},
      {"a kind that is not a text", {R"({"kind":["line"],"id":1,"source":"a","target":"b"})"}, {}, "", 0},
      {"an unknown kind", {R"({"kind":"draft","id":1,"source":"a","target":"b"})"}, {}, "", 0},
      {"not an object", {R"(["line",1])", R"("partial")", "null"}, {}, "", 0},
      {"texts that are not texts", {R"({"kind":"line","id":1,"source":7,"target":["b"]})"}, {}, "", 0},
      {"a partial whose text is not a text", {R"({"kind":"partial","id":1,"source":{"t":"a"}})"}, {}, "", 0},
      {"a discard whose id is a text", {partial, R"({"kind":"discard","id":"6"})"}, {}, "6 - x", 1},
      {"an also whose language is not a text",
       {room_lines_line(1, "a", "b"), R"({"kind":"also","id":1,"lang":["ja"],"text":"x"})"},
       {"1 2 ko:a -> en:b"},
       "",
       1},
      {"an also whose id is negative",
       {room_lines_line(0, "a", "b"), R"({"kind":"also","id":-1,"lang":"ja","text":"x"})"},
       {"0 2 ko:a -> en:b [ja:x]"},
       "",
       2},
      {"a speaker that is not a phone number",
       {R"({"kind":"line","id":1,"source":"a","speaker":"2"})", R"({"kind":"line","id":2,"source":"b","speaker":-1})",
        R"({"kind":"line","id":3,"source":"c","speaker":4294967296})",
        R"({"kind":"line","id":4,"source":"d","speaker":4294967295})"},
       {"1 - :a -> :a", "2 - :b -> :b", "3 - :c -> :c", "4 4294967295 :d -> :d"},
       "",
       4},
      {"languages that are not an object or not texts",
       {R"({"kind":"line","id":1,"source":"a","target":"b","lang":"ko"})",
        R"({"kind":"line","id":2,"source":"a","target":"b","lang":{"source":1,"target":"en"}})"},
       {"1 - :a -> :b", "2 - :a -> en:b"},
       "",
       2},
      {"a via that is not a text makes a new line",
       {room_lines_line(1, "a", "b"), R"({"kind":"line","id":1,"source":"a","target":"c","via":["refined"]})"},
       {"1 2 ko:a -> en:b", "1 - :a -> :c"},
       "",
       2},
  };
  for (const Case& c : cases) room_lines_run(c);
}

// What each phone shows: its own language where the line has it, its own partial only.
TEST(RoomLines, CaptionsAreChosenForEachViewer) {
  PhonesRoom room = room_new(std::pair<std::string, std::string>{"ko", "en"});
  const auto now = base::SteadyTime{} + std::chrono::seconds(1);
  ASSERT_TRUE(room_join(room, "t1", "Mina", "en", now));
  ASSERT_TRUE(room_join(room, "t2", "", "ko", now));
  ASSERT_TRUE(room_join(room, "t3", "", "ko", now));
  ASSERT_TRUE(room_remove(room, 3));
  const char* payloads[] = {
      R"({"kind":"line","id":1,"source":"안녕","target":"hello","lang":{"source":"ko","target":"en"},"speaker":1})",
      R"({"kind":"line","id":2,"source":"네","target":"","lang":{"source":"ko","target":"en"},"speaker":2})",
      R"({"kind":"line","id":3,"source":"yes","target":"네","lang":{"source":"en","target":"ko"},"speaker":3})",
      R"({"kind":"also","id":3,"lang":"ja","text":"はい"})",
      R"({"kind":"partial","id":4,"source":"그래서","speaker":2})",
  };
  for (const char* payload : payloads) room_apply(room, json::parse(payload));
  ASSERT_EQ(room.lines_revision, 5u);

  struct Viewer {
    std::uint32_t number;
    std::string lang;
    std::string want;
  };
  const Viewer viewers[] = {
      {1, "en",
       R"({"rev":5,"partial":null,"lines":[
           {"id":1,"text":"hello","lang":"en","wait":false,"who":"Mina","mine":true},
           {"id":2,"text":"네","lang":"ko","wait":true,"who":"Phone 2","mine":false},
           {"id":3,"text":"yes","lang":"en","wait":false,"who":"","mine":false}]})"},
      {2, "ko",
       R"({"rev":5,"partial":{"id":4,"text":"그래서"},"lines":[
           {"id":1,"text":"안녕","lang":"ko","wait":false,"who":"Mina","mine":false},
           {"id":2,"text":"네","lang":"ko","wait":false,"who":"Phone 2","mine":true},
           {"id":3,"text":"네","lang":"ko","wait":false,"who":"","mine":false}]})"},
      {9, "ja",
       R"({"rev":5,"partial":null,"lines":[
           {"id":1,"text":"안녕","lang":"ko","wait":true,"who":"Mina","mine":false},
           {"id":2,"text":"네","lang":"ko","wait":true,"who":"Phone 2","mine":false},
           {"id":3,"text":"はい","lang":"ja","wait":false,"who":"","mine":false}]})"},
  };
  for (const Viewer& v : viewers) {
    EXPECT_EQ(room_captions(room, v.number, v.lang, std::nullopt, "Phone {n}"), json::parse(v.want)) << v.number;
    EXPECT_EQ(room_captions(room, v.number, v.lang, 4, "Phone {n}"), json::parse(v.want)) << v.number;
    EXPECT_EQ(room_captions(room, v.number, v.lang, 5, "Phone {n}"), json::parse(R"({"rev":5})")) << v.number;
  }

  // The other language's reader waits for its "also".
  room_apply(room, json::parse(R"({"kind":"also","id":2,"lang":"en","text":"yes"})"));
  const json shown = room_captions(room, 1, "en", 5, "Phone {n}");
  EXPECT_EQ(shown["rev"], 6);
  EXPECT_EQ(shown["lines"][1],
            json::parse(R"({"id":2,"text":"yes","lang":"en","wait":false,"who":"Phone 2","mine":false})"));
}

}  // namespace
}  // namespace tavro::app::sharing
