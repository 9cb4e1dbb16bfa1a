// The trace log: an opt-in diagnostic file with one line for every "engine" payload the application forwards
// to the pages and for a few session commands, showing what the engine and the session did without the words
// people said (trace_record.h says what a line keeps).
//
// Tracing is on when TAVRO_TRACE holds an absolute path ("/..."), read once, at the first trace_event: the
// file is opened then, for appending, created with mode 0600 when missing (a failed recognizer's error may
// name the user's files), and stays open until the process ends. A variable that is unset, empty or relative,
// or a file that will not open, leaves tracing off for the whole run; nothing reports it.
//
//   trace_event({{"kind", "command"}, {"what", "start"}});   // 1767225600000 {"kind":"command","what":"start"}
//   catch_up_trace(std::nullopt, 12);                         // {"had":null,"kept":12,"kind":"catch-up"}
//
// Any thread. Each record is built and written under one lock, in one write(2) of the whole line to a file
// opened with O_APPEND, so lines never interleave, also between processes writing the same file. With
// tracing off a call costs one check of the once-initialised sink.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/files.h"

namespace tavro::app::engine_host {

// trace_path: the value of TAVRO_TRACE (looked up through `env`) as a path when it is set and absolute;
// nothing when it is unset, empty or relative.
std::optional<std::filesystem::path> trace_path(const base::EnvLookup& env);

// trace_path: the same, from the process's environment.
std::optional<std::filesystem::path> trace_path();

// TraceFile: one open trace log.
class TraceFile {
 public:
  // open: the file at `path`, opened for appending and created with mode 0600 when missing; nullptr when it
  // cannot be opened (the error is dropped: tracing simply stays off).
  static std::unique_ptr<TraceFile> open(const std::filesystem::path& path);

  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // write: appends the line of trace_record(event, caption_texts), time-stamped with clock.wall_now() read
  // under the lock (so times never go backwards within a run unless the wall clock is set back). A failed
  // write is ignored; the line may then be partly written.
  void write(const nlohmann::json& event, base::Clock& clock, bool caption_texts = false);

 private:
  explicit TraceFile(int fd) : fd_(fd) {}

  int fd_;
  std::mutex mutex_;
};

// trace_file: the process's trace log, opened at the first call from TAVRO_TRACE (std::call_once: concurrent
// first callers wait for the one that opens it); nullptr when tracing is off. Never changes afterwards.
TraceFile* trace_file();

// trace_text: whether caption texts may reach the trace log. Always false, whatever TAVRO_TRACE_TEXT holds.
bool trace_text();

// trace_event: writes the record of `event` (normally an "engine" payload, or a small record with a `kind`)
// to the trace log when tracing is on, time-stamped with the system clock. No result: every failure inside is
// swallowed.
void trace_event(const nlohmann::json& event);

// catch_up_record: {kind "catch-up", had (the count or null), kept}.
nlohmann::json catch_up_record(std::optional<std::uint64_t> had, std::uint64_t kept);

// catch_up_trace: trace_event(catch_up_record(had, kept)): a page caught up with the kept caption lines; `had`
// is how many lines of its newest run it said it already had, `kept` how many it was handed.
void catch_up_trace(std::optional<std::uint64_t> had, std::uint64_t kept);

}  // namespace tavro::app::engine_host
