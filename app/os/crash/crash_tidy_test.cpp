/*
 * Checks the privacy filter of crash_tidy at its limits, and the reading and writing of the crash
 * and run records as JSON. Most tests are tables of an input and its expected result, so a new
 * rule usually means a new row. One test sends a crash through crash_json and crash_parse before
 * tidying it, as happens to a stored record.
 */
#include "os/crash/crash_tidy.h"

#include <string>

#include <gtest/gtest.h>

#include "os/crash/crash_record.h"

namespace tavro::app::os {
namespace {

// The record under another name: inside a test, Run is the test's own method.
using RunRecord = Run;

// Most refused rows break a single rule, so a failing row points at the check that changed. The
// rows with 32 and 33 letters mark the longest value that report_safe_text accepts.
TEST(CrashTidy, TheEventLineFilterKeepsOnlyKnownPairsOfSafeValues) {
  const std::pair<std::string, bool> cases[] = {
      {"-12s notice recognition-slow used=whisper", true},
      {"-12s notice recognition-slow", true},
      {"-1h03m state listening", true},
      {"-12s state failed code=models-missing", true},
      {"-12s notice", false},            // no name
      {"12s notice x", false},           // no "-"
      {"- notice x", false},             // no age
      {"-12x notice x", false},          // not an age
      {"-12s line x", false},            // neither notice nor state
      {"-12s notice X", false},          // capitals in the name
      {"-12s notice  x", false},         // an empty name between two blanks
      {"-12s notice x why=a/b", false},  // "/" is not a safe character
      {"-12s notice x accelerator=DirectML (GPU 0)", true},
      {"-12s notice x why=out of memory", false},  // neither pairs nor bracketed words
      {"-12s notice x (GPU 0)", false},            // a continuation needs a pair before it
      {"-12s notice x hello", false},              // a word without "=" after the name
      {"-12s notice x name=ann", false},           // not one of the keys
      {"-12s notice x why=", false},               // an empty value
      {"-12s notice x why=a  b=c", false},         // an empty token
      {"-12s notice x why=" + std::string(32, 'a'), true},
      {"-12s notice x why=" + std::string(33, 'a'), false},
      {"-12s notice x used=whisper why=slow", true},
      {"", false},
  };
  for (const auto& [line, allowed] : cases) EXPECT_EQ(event_line_allowed(line), allowed) << line;

  // 160 bytes pass, 161 do not.
  std::string line = "-1s notice x";
  while (line.size() + 9 <= 160) line += " why=abcd";
  // The start has 12 bytes and each pair adds 9, so the loop stops after 16 pairs at 156 bytes;
  // four ")" fill the line up to 160.
  line += std::string(160 - line.size(), ')');
  ASSERT_EQ(line.size(), 160u);
  EXPECT_EQ(event_line_allowed(line), event_line_allowed(line.substr(0, 159) + ")"));
  // One byte more is refused by the length check, before the line is split.
  EXPECT_FALSE(event_line_allowed(line + ")"));
}

TEST(CrashTidy, LocationsAndVersionsAreTidied) {
  struct Case {
    std::optional<std::string> location;
    std::string version;
    std::optional<std::string> location_after;
    std::string version_after;
  };
  // Location and version are judged separately. The refused locations hold a blank, a backslash or
  // 161 bytes; the refused versions hold a "/", are empty or have 33 characters. The last row puts
  // both exactly at their limits, where they pass unchanged.
  const Case cases[] = {
      {"tavro/src/os/crash.cpp:142:9", "0.1.6", "tavro/src/os/crash.cpp:142:9", "0.1.6"},
      {"(unknown):7:3", "0.1.6 (beta)", "(unknown):7:3", "0.1.6 (beta)"},
      {"my file.cpp:1:1", "a/b", std::nullopt, "(unknown)"},
      {"C:\\x.cpp:1:1", "", std::nullopt, "(unknown)"},
      {std::string(161, 'a'), std::string(33, '1'), std::nullopt, "(unknown)"},
      {std::string(160, 'a'), std::string(32, '1'), std::string(160, 'a'), std::string(32, '1')},
  };
  for (const Case& c : cases) {
    const Crash tidy = crash_tidy({.kind = CrashKind::Panic, .version = c.version, .location = c.location});
    EXPECT_EQ(tidy.location, c.location_after);
    EXPECT_EQ(tidy.version, c.version_after);
  }
}

TEST(CrashTidy, RefusedLinesGoAndOnlyTheFirstFortyStay) {
  Crash crash{.kind = CrashKind::UnexpectedExit, .version = "0.1.6"};
  for (int i = 0; i < 50; ++i) crash.events.push_back("-" + std::to_string(i) + "s state listening");
  // Placed among the first forty, so that the order of filtering and cutting shows in the result.
  crash.events.insert(crash.events.begin() + 3, "-1s notice x why=/home/ann");
  const Crash back = crash_tidy(*crash_parse(crash_json(crash)));
  ASSERT_EQ(back.events.size(), 40u);
  EXPECT_EQ(back.events.front(), "-0s state listening");
  // The refused line stood at this index, and the lines after it have moved up by one.
  EXPECT_EQ(back.events[3], "-3s state listening");
  // Of the 51 lines one is refused and the first 40 of the other 50 stay, "-0s" to "-39s". Cutting
  // before filtering would leave 39 lines ending with "-38s".
  EXPECT_EQ(back.events.back(), "-39s state listening");
}

// Covers the JSON form of both records: the exact bytes written, then what the readers accept and
// refuse.
TEST(CrashRecordFiles, WrittenInOrderAndReadStrictly) {
  const Crash crash{.kind = CrashKind::UnexpectedExit, .version = "0.1.6", .events = {"-40s state listening"}};
  // Compared as text, so the order of the keys counts; a missing location is written as null, not
  // left out.
  EXPECT_EQ(crash_json(crash),
            R"({"kind":"unexpected-exit","version":"0.1.6","location":null,"events":["-40s state listening"]})");
  EXPECT_EQ(run_json({.version = "0.1.6"}), R"({"version":"0.1.6","events":[]})");
  EXPECT_EQ(crash_parse(crash_json(crash)), crash);

  struct Case {
    const char* text;
    std::optional<Crash> read;
  };
  // Keys may come in any order, unknown ones are ignored, and location and events may be missing.
  // An array is read by position: kind, version, location, events. A repeated key, a wrong type,
  // an unknown kind, a fifth array item or text after the end refuses the whole record.
  const Case cases[] = {
      {R"({"kind":"panic","version":"1","location":"a.cpp:1:2","events":[],"extra":{"x":1}})",
       Crash{.kind = CrashKind::Panic, .version = "1", .location = "a.cpp:1:2"}},
      {R"({"version":"1","kind":"translation-server"})", Crash{.kind = CrashKind::TranslationServer, .version = "1"}},
      {R"(["in-app-translation","1",null,["-1s state x"]])",
       Crash{.kind = CrashKind::InAppTranslation, .version = "1", .events = {"-1s state x"}}},
      {R"(["panic","1"])", Crash{.kind = CrashKind::Panic, .version = "1"}},
      {R"({"kind":"exploded","version":"1"})", std::nullopt},
      {R"({"kind":"panic","version":"1","kind":"panic"})", std::nullopt},
      {R"({"kind":"panic"})", std::nullopt},
      {R"({"kind":"panic","version":1})", std::nullopt},
      {R"({"kind":"panic","version":"1","events":"x"})", std::nullopt},
      {R"({"kind":"panic","version":"1","events":[1]})", std::nullopt},
      {R"({"kind":"panic","version":"1","location":5})", std::nullopt},
      {R"({"kind":"panic","version":"1"} x)", std::nullopt},
      {R"(["panic","1",null,[],"more"])", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(crash_parse(c.text), c.read) << c.text;

  // A run record follows the same rules with two fields: the version is required, the events are
  // not, and the array form starts with the version.
  EXPECT_EQ(run_parse(R"({"events":["-1s state x"],"version":"0.1.5"})"),
            (RunRecord{.version = "0.1.5", .events = {"-1s state x"}}));
  EXPECT_EQ(run_parse(R"(["0.1.5"])"), RunRecord{.version = "0.1.5"});
  EXPECT_EQ(run_parse(R"({"events":[]})"), std::nullopt);
  EXPECT_EQ(run_parse(R"({"version":"1","version":"2"})"), std::nullopt);
  // A record cut off in the middle gives no value, not a run with the fields read so far.
  EXPECT_EQ(run_parse(R"({"version":"0.1.6","ev)"), std::nullopt);  // a torn write
}

}  // namespace
}  // namespace tavro::app::os
