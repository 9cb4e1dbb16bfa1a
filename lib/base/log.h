// Diagnostics: one line per event on stderr, "component: text", and the switches for extra tracing.
//
// Lines from several threads never interleave: each line reaches stderr in one write. Secrets (keys, tokens)
// are never passed here.
//
//   tavro::base::log_line("audio", "the microphone went away");   // stderr: "audio: the microphone went away"
//   if (tavro::base::trace_on(tavro::base::Trace::Events)) tavro::base::log_line("engine", "state " + name);
//
// Tests capture the lines instead of letting them reach stderr:
//
//   tavro::base::LogCapture capture;
//   run_the_code();
//   EXPECT_THAT(capture.lines(), Contains("audio: the microphone went away"));
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::base {

// log_line: writes "component: text\n" to stderr in one write() (or hands "component: text" to the sink set
// by set_log_sink). `text` is written as given, line breaks included. Never fails: a failing stderr loses
// the line.
void log_line(std::string_view component, std::string_view text);

// The tracing switches and the environment variables that turn them on.
enum class Trace {
  Events,  // TAVRO_TRACE: engine events and state changes
  Text,    // TAVRO_TRACE_TEXT: also the recognized and translated text itself
  Theme,   // TAVRO_THEME_LOG: theme and colour decisions
};

// trace_on: whether the switch is on. The variables are read once, on the first call; a variable that is set,
// not empty and not "0" turns its switch on.
bool trace_on(Trace which);

// trace_value_on: the rule trace_on applies to one variable's value (nullptr: the variable is not set).
bool trace_value_on(const char* value);

// set_log_sink: for tests. While a sink is set every log line goes to it (without the trailing line feed)
// instead of stderr; nullptr restores stderr. Calls to the sink are serialised, and once set_log_sink returns
// the previous sink is no longer running nor called again. The sink must not call log_line or set_log_sink.
void set_log_sink(std::function<void(std::string_view line)> sink);

// LogCapture: for tests. Collects the log lines written during its lifetime; restores stderr when destroyed.
// Captures do not nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // lines: the lines so far, each "component: text", oldest first.
  std::vector<std::string> lines() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace tavro::base
