#include "os/crash/crash_record.h"

#include <array>

#include <nlohmann/json.hpp>

#include "base/strict_json.h"

namespace tavro::app::os {
namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 4> kKindWords = {"panic", "in-app-translation", "unexpected-exit",
                                                        "translation-server"};

// Fields: the record's members by name, from an object (each at most once) or an array in record order.
// Missing ones stay null pointers.
template <std::size_t N>
std::optional<std::array<const json*, N>> fields_of(const json& doc, const std::array<std::string_view, N>& names) {
  std::array<const json*, N> out{};
  if (doc.is_array()) {
    if (doc.size() > N) return std::nullopt;
    for (std::size_t i = 0; i < doc.size(); ++i) out[i] = &doc[i];
    return out;
  }
  if (!doc.is_object()) return std::nullopt;
  for (std::size_t i = 0; i < N; ++i) {
    if (base::given_twice(doc, names[i])) return std::nullopt;
    if (const auto found = doc.find(names[i]); found != doc.end()) out[i] = &*found;
  }
  return out;
}

std::optional<std::vector<std::string>> lines_of(const json* value) {
  std::vector<std::string> lines;
  if (value == nullptr) return lines;
  if (!value->is_array()) return std::nullopt;
  for (const json& line : *value) {
    if (!line.is_string()) return std::nullopt;
    lines.push_back(line.get<std::string>());
  }
  return lines;
}

}  // namespace

std::string_view crash_kind_word(CrashKind kind) { return kKindWords[static_cast<std::size_t>(kind) % 4]; }

std::optional<CrashKind> crash_kind_of(std::string_view word) {
  for (std::size_t i = 0; i < kKindWords.size(); ++i) {
    if (kKindWords[i] == word) return static_cast<CrashKind>(i);
  }
  return std::nullopt;
}

std::string crash_json(const Crash& crash) {
  nlohmann::ordered_json out;
  out["kind"] = crash_kind_word(crash.kind);
  out["version"] = crash.version;
  out["location"] = crash.location ? nlohmann::ordered_json(*crash.location) : nlohmann::ordered_json(nullptr);
  out["events"] = crash.events;
  return out.dump();
}

std::optional<Crash> crash_parse(std::string_view text) {
  auto doc = base::parse_strict_json(text);
  if (!doc) return std::nullopt;
  constexpr std::array<std::string_view, 4> kNames = {"kind", "version", "location", "events"};
  const auto fields = fields_of(*doc, kNames);
  if (!fields) return std::nullopt;
  const auto [kind, version, location, events] = *fields;
  if (kind == nullptr || !kind->is_string() || version == nullptr || !version->is_string()) return std::nullopt;
  const std::optional<CrashKind> known = crash_kind_of(kind->get_ref<const std::string&>());
  if (!known) return std::nullopt;
  Crash crash{.kind = *known, .version = version->get<std::string>()};
  if (location != nullptr && !location->is_null()) {
    if (!location->is_string()) return std::nullopt;
    crash.location = location->get<std::string>();
  }
  auto lines = lines_of(events);
  if (!lines) return std::nullopt;
  crash.events = std::move(*lines);
  return crash;
}

std::string run_json(const Run& run) {
  nlohmann::ordered_json out;
  out["version"] = run.version;
  out["events"] = run.events;
  return out.dump();
}

std::optional<Run> run_parse(std::string_view text) {
  auto doc = base::parse_strict_json(text);
  if (!doc) return std::nullopt;
  constexpr std::array<std::string_view, 2> kNames = {"version", "events"};
  const auto fields = fields_of(*doc, kNames);
  if (!fields) return std::nullopt;
  const auto [version, events] = *fields;
  if (version == nullptr || !version->is_string()) return std::nullopt;
  auto lines = lines_of(events);
  if (!lines) return std::nullopt;
  return Run{.version = version->get<std::string>(), .events = std::move(*lines)};
}

}  // namespace tavro::app::os
