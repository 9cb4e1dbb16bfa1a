// The crash records' two files: "crash-report.json" holds one Crash (the waiting report), "runs/run-{pid}.json"
// one Run per running process. Both compact JSON with the members in a fixed order; read strictly: a member
// given twice, a missing required member or a wrong type makes the file unreadable, unknown members are
// skipped, and an array holding the fields in order is read as well.
//
//   const std::string text = crash_json(crash);
//   if (std::optional<Crash> back = crash_parse(text)) ...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::app::os {

enum class CrashKind : std::uint8_t {
  Panic = 0,              // "panic": the program stopped on an internal error
  InAppTranslation = 1,   // "in-app-translation": the previous run ended inside the in-process model
  UnexpectedExit = 2,     // "unexpected-exit": the previous run ended without being quit
  TranslationServer = 3,  // "translation-server": the local translation server stopped and was restarted
};

std::string_view crash_kind_word(CrashKind kind);
std::optional<CrashKind> crash_kind_of(std::string_view word);

// Crash: one report.
struct Crash {
  CrashKind kind = CrashKind::Panic;
  std::string version;                  // the version of the run that went wrong
  std::optional<std::string> location;  // where a panic happened (scrubbed)
  std::vector<std::string> events;      // event lines, oldest first

  friend bool operator==(const Crash&, const Crash&) = default;
};

// Run: what a running process keeps in its run file.
struct Run {
  std::string version;
  std::vector<std::string> events;

  friend bool operator==(const Run&, const Run&) = default;
};

// crash_json: {"kind","version","location" (null when none),"events"}, compact.
std::string crash_json(const Crash& crash);
// crash_parse: "kind" and "version" required, a kind word outside the four refused; "location" missing or
// null: none; "events" missing: none.
std::optional<Crash> crash_parse(std::string_view text);

// run_json: {"version","events"}, compact.
std::string run_json(const Run& run);
// run_parse: "version" required; "events" missing: none.
std::optional<Run> run_parse(std::string_view text);

}  // namespace tavro::app::os
