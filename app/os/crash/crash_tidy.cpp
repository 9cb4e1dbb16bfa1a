/*
 * Decides which parts of a crash record may stay. event_line_allowed splits an event line at
 * single blanks and accepts it only if each token fits the fixed grammar. crash_tidy applies that
 * to the events and checks the location and the version by their own rules. Refused events and
 * locations are dropped whole, not repaired, and the rest of the record stays.
 */
#include "os/crash/crash_tidy.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/rules/report_safe_text.h"
#include "os/crash/split_keeping_empty.h"

namespace tavro::app::os {
namespace {

constexpr std::size_t kLineMaxBytes = 160;
constexpr std::size_t kLocationMaxBytes = 160;

// The twenty notice keys of the recent events log and the states' "code".
constexpr std::array<std::string_view, 21> kLineKeys = {
    "why",     "code",     "used",     "tier",      "model",     "alone",      "wanted",
    "on_cpu",  "device",   "frames",   "denied",    "backend",   "free_mb",    "seconds",
    "took_ms", "too_slow", "language", "needed_mb", "fallbacks", "drafts_off", "accelerator"};

// Checks the characters after "-" but not their order; the length test refuses a bare "-".
bool age_token(std::string_view token) {
  if (token.size() < 2 || token[0] != '-') return false;
  return std::ranges::all_of(token.substr(1),
                             [](char c) { return (c >= '0' && c <= '9') || c == 'h' || c == 'm' || c == 's'; });
}

bool name_token(std::string_view token) {
  return !token.empty() && std::ranges::all_of(token, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// The emptiness test comes first because front() and back() are undefined on an empty view. It
// also refuses the empty token that two blanks in a row produce.
bool continuation_word(std::string_view token) {
  return !token.empty() && (token.front() == '(' || token.back() == ')');
}

bool location_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("._-/:()").find(c) != std::string_view::npos;
}

}  // namespace

bool event_line_allowed(std::string_view line) {
  if (line.empty() || line.size() > kLineMaxBytes) return false;
  const std::vector<std::string_view> tokens = split_keeping_empty(line, " ");
  if (tokens.size() < 3 || !age_token(tokens[0])) return false;
  if (tokens[1] != "notice" && tokens[1] != "state") return false;
  if (!name_token(tokens[2])) return false;
  std::optional<std::string> value;  // the pair being completed
  for (std::size_t i = 3; i < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    const std::size_t equals = token.find('=');
    // The key is what stands before the first "=", and it must match a known key in full. A token
    // with another key can still pass below as a bracketed word of the value before it.
    if (equals != std::string_view::npos && std::ranges::find(kLineKeys, token.substr(0, equals)) != kLineKeys.end()) {
      // A value is checked only once the next pair starts, since bracketed words may still extend
      // it: "accelerator=DirectML (GPU 0)" arrives as three tokens and is judged as "DirectML (GPU
      // 0)".
      if (value && !core::report_safe_text(*value)) return false;
      value = std::string(token.substr(equals + 1));
    } else if (value && continuation_word(token)) {
      *value += ' ';
      *value += token;
    } else {
      return false;
    }
  }
  // The last value has no pair after it to trigger the check in the loop. A line without pairs
  // passes here.
  return !value || core::report_safe_text(*value);
}

Crash crash_tidy(Crash crash) {
  // Refused lines go before the cut below, so they do not use up any of the kept places.
  std::erase_if(crash.events, [](const std::string& line) { return !event_line_allowed(line); });
  if (crash.events.size() > kCrashEventsMax) crash.events.resize(kCrashEventsMax);
  if (crash.location &&
      (crash.location->size() > kLocationMaxBytes || !std::ranges::all_of(*crash.location, location_char))) {
    crash.location.reset();
  }
  if (!core::report_safe_text(crash.version)) crash.version = "(unknown)";
  return crash;
}

}  // namespace tavro::app::os
