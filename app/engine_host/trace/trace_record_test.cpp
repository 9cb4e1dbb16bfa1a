#include "engine_host/trace/trace_record.h"

#include <chrono>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/json.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

std::string record_of(const char* event) { return base::dump_json(trace_record(json::parse(event))); }

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(TraceRecord, KeepsOnlyTheKeptKeysAndWhetherThereWasAnError) {
  struct Case {
    const char* event;
    const char* record;
  };
  const Case cases[] = {
      {R"({"kind":"line","id":7,"lang":{"source":"en","target":"ko"},"source":"hello","target":"안녕",)"
       R"("untranslated":false,"speaker":2})",
       R"({"id":7,"kind":"line","lang":{"source":"en","target":"ko"}})"},
      {R"({"kind":"state","state":"listening","device":"Headset","languages":{"as_heard":false}})",
       R"({"kind":"state","languages":{"as_heard":false},"state":"listening"})"},
      {R"({"kind":"notice","notice":"cloud-fallback","error":"key sk-123 refused","took_ms":9})",
       R"({"error":true,"kind":"notice","notice":"cloud-fallback","took_ms":9})"},
      {R"({"kind":"state","state":"failed","error":"C:/Users/mina/model.onnx"})",
       R"({"error":true,"kind":"state","state":"failed"})"},
      {R"({"kind":"state","state":"failed","recognizer":"Whisper","error":42})",
       R"({"error":true,"kind":"state","recognizer":"Whisper","state":"failed"})"},
      {R"({"kind":"state","state":"failed","recognizer":"Whisper","error":"short"})",
       R"({"error":"short","kind":"state","recognizer":"Whisper","state":"failed"})"},
      {R"({"kind":"reply","error":null,"written":"secret"})", R"({"kind":"reply"})"},
      {R"({"kind":"speaker-name","name":"Mina","speaker":2,"Kind":"x"})", R"({"kind":"speaker-name"})"},
      {R"(["kind","line"])", "{}"},
      {R"("line")", "{}"},
      {"null", "{}"},
  };
  for (const Case& c : cases) EXPECT_EQ(record_of(c.event), c.record) << c.event;
}

TEST(TraceRecord, EveryKeptKeyIsKeptWhateverItsValue) {
  EXPECT_EQ(std::set<std::string_view>(kTraceKeptKeys.begin(), kTraceKeptKeys.end()).size(), 39u);
  json event = json::object();
  for (std::string_view key : kTraceKeptKeys) event[std::string(key)] = json::array({1, "x", nullptr});
  event["text"] = "dropped";
  json expected = event;
  expected.erase("text");
  EXPECT_EQ(trace_record(event), expected);
}

TEST(TraceRecord, AFailedRecognizersErrorIsCutTo300Characters) {
  struct Case {
    std::string piece;  // one character
  };
  for (const Case& c : {Case{"a"}, Case{"é"}, Case{"한"}, Case{"😀"}}) {
    const json event = {
        {"kind", "state"}, {"state", "failed"}, {"recognizer", "Parakeet"}, {"error", repeat(c.piece, 400)}};
    EXPECT_EQ(trace_record(event)["error"], repeat(c.piece, 300)) << c.piece;
    const json short_event = {
        {"kind", "state"}, {"state", "failed"}, {"recognizer", "Parakeet"}, {"error", repeat(c.piece, 300)}};
    EXPECT_EQ(trace_record(short_event)["error"], repeat(c.piece, 300)) << c.piece;
  }
}

TEST(TraceRecord, CaptionTextsOnlyWithTheTextSwitch) {
  const json line = {{"kind", "line"},        {"id", 1},     {"source", "hi"}, {"target", "안녕"},
                     {"untranslated", false}, {"speaker", 1}};
  EXPECT_EQ(base::dump_json(trace_record(line, true)),
            R"({"id":1,"kind":"line","source":"hi","target":"안녕","untranslated":false})");
  const json partial = {{"kind", "partial"}, {"source", "hi"}};
  EXPECT_EQ(base::dump_json(trace_record(partial, true)), R"({"kind":"partial"})");
}

TEST(TraceLine, MillisecondsASpaceTheRecordAndALineFeed) {
  using std::chrono::milliseconds;
  const base::WallTime at{std::chrono::duration_cast<base::WallTime::duration>(milliseconds(1767225600123) +
                                                                               std::chrono::microseconds(999))};
  EXPECT_EQ(trace_line(at, {{"kind", "command"}, {"what", "start"}}),
            "1767225600123 {\"kind\":\"command\",\"what\":\"start\"}\n");
  EXPECT_EQ(trace_millis(base::WallTime{} - std::chrono::seconds(5)), 0u);
  EXPECT_EQ(trace_line(base::WallTime{}, json::object()), "0 {}\n");
}

}  // namespace
}  // namespace tavro::app::engine_host
