#include "os/usage/usage_file.h"

#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "account/account_files.h"
#include "base/files.h"
#include "base/strict_json.h"

namespace tavro::app::os {
namespace {

using nlohmann::json;

// ordered_object: the members as given, in that order (nlohmann::json would sort them by name); each value is
// already JSON text.
std::string ordered_object(std::initializer_list<std::pair<std::string_view, std::string>> members) {
  std::string out = "{";
  bool first = true;
  for (const auto& [name, value] : members) {
    if (!first) out += ',';
    first = false;
    out += json(std::string(name)).dump();
    out += ':';
    out += value;
  }
  out += '}';
  return out;
}

std::string summary_text(const core::UsageSummary& summary) {
  std::string pairs = "[";
  for (std::size_t i = 0; i < summary.pairs.size(); ++i) {
    if (i > 0) pairs += ',';
    pairs += ordered_object(
        {{"pair", json(summary.pairs[i].pair).dump()}, {"minutes", std::to_string(summary.pairs[i].minutes)}});
  }
  pairs += ']';
  return ordered_object({{"id", json(summary.id).dump()},
                         {"platform", json(summary.platform).dump()},
                         {"pairs", std::move(pairs)},
                         {"crashes", std::to_string(summary.crashes)}});
}

template <class T>
bool read_whole(const json& value, T& out) {
  if (!value.is_number_unsigned()) return false;
  const auto number = value.get<std::uint64_t>();
  if (number > std::numeric_limits<T>::max()) return false;
  out = static_cast<T>(number);
  return true;
}

bool no_member_twice(const json& object) {
  for (const auto& [name, value] : object.items()) {
    if (base::given_twice(object, name)) return false;
  }
  return true;
}

// has_exactly: `object` has exactly the members `names`, each once.
bool has_exactly(const json& object, std::initializer_list<std::string_view> names) {
  if (!object.is_object() || object.size() != names.size() || !no_member_twice(object)) return false;
  for (std::string_view name : names) {
    if (!object.contains(name)) return false;
  }
  return true;
}

std::optional<core::UsageSummary> parse_summary(const json& value) {
  if (!has_exactly(value, {"id", "platform", "pairs", "crashes"})) return std::nullopt;
  core::UsageSummary summary;
  if (!value["id"].is_string() || !value["platform"].is_string() || !value["pairs"].is_array()) return std::nullopt;
  summary.id = value["id"].get<std::string>();
  summary.platform = value["platform"].get<std::string>();
  if (!read_whole(value["crashes"], summary.crashes)) return std::nullopt;
  for (const json& item : value["pairs"]) {
    if (!has_exactly(item, {"pair", "minutes"}) || !item["pair"].is_string()) return std::nullopt;
    core::UsagePairMinutes entry{.pair = item["pair"].get<std::string>()};
    if (!read_whole(item["minutes"], entry.minutes)) return std::nullopt;
    summary.pairs.push_back(std::move(entry));
  }
  return summary;
}

std::optional<core::UsageWaiting> parse_waiting(const json& value) {
  if (!value.is_object() || !no_member_twice(value) || !value.contains("summary") || !value.contains("tries")) {
    return std::nullopt;
  }
  auto summary = parse_summary(value["summary"]);
  if (!summary) return std::nullopt;
  core::UsageWaiting waiting{.summary = std::move(*summary)};
  if (!read_whole(value["tries"], waiting.tries)) return std::nullopt;
  return waiting;
}

}  // namespace

std::string usage_day_text(const core::UsageDay& record) {
  std::string seconds = "{";
  bool first = true;
  for (const auto& [pair, count] : record.pair_seconds) {  // std::map: byte order of the key
    if (!first) seconds += ',';
    first = false;
    seconds += json(pair).dump() + ":" + std::to_string(count);
  }
  seconds += '}';
  std::string waiting = "null";
  if (record.waiting) {
    waiting = ordered_object(
        {{"summary", summary_text(record.waiting->summary)}, {"tries", std::to_string(record.waiting->tries)}});
  }
  return ordered_object({{"day", std::to_string(record.day)},
                         {"seconds", std::move(seconds)},
                         {"crashes", std::to_string(record.crashes)},
                         {"waiting", std::move(waiting)}});
}

std::optional<core::UsageDay> usage_day_parse(std::string_view text) {
  auto parsed = base::parse_strict_json(text);
  if (!parsed || !parsed->is_object() || !no_member_twice(*parsed)) return std::nullopt;
  const json& doc = *parsed;
  core::UsageDay record;
  if (doc.contains("day") && !read_whole(doc["day"], record.day)) return std::nullopt;
  if (doc.contains("seconds")) {
    // A key given twice keeps its last value: nlohmann::json already did so while parsing.
    const json& seconds = doc["seconds"];
    if (!seconds.is_object()) return std::nullopt;
    for (const auto& [pair, count] : seconds.items()) {
      // The strict reader lists the names given twice under a name holding the byte 0xFF, which no JSON text
      // can give (the parser refuses invalid UTF-8).
      if (pair.find('\xff') != std::string::npos) continue;
      if (!read_whole(count, record.pair_seconds[pair])) return std::nullopt;
    }
  }
  if (doc.contains("crashes") && !read_whole(doc["crashes"], record.crashes)) return std::nullopt;
  if (doc.contains("waiting") && !doc["waiting"].is_null()) {
    record.waiting = parse_waiting(doc["waiting"]);
    if (!record.waiting) return std::nullopt;
  }
  return record;
}

core::UsageDay usage_day_read(const std::filesystem::path& folder) {
  auto text = base::read_file(folder / kUsageFileName, kMaxUsageFileBytes);
  if (!text) return {};
  return usage_day_parse(*text).value_or(core::UsageDay{});
}

void usage_day_write(const std::filesystem::path& folder, const core::UsageDay& record) {
  (void)tavro::account::write_atomically(folder / kUsageFileName, usage_day_text(record));
}

}  // namespace tavro::app::os
