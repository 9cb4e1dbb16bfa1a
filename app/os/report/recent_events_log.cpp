#include "os/report/recent_events_log.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "core/rules/report_safe_text.h"
#include "core/rules/report_settings.h"

namespace tavro::app::os {
namespace {

std::optional<std::string> safe_member(const nlohmann::json& payload, std::string_view key) {
  const auto found = payload.find(key);
  if (found == payload.end()) return std::nullopt;
  return core::report_setting_value(*found);
}

std::optional<core::RecentEvent> notice_record(const nlohmann::json& payload) {
  const std::optional<std::string> name = safe_member(payload, "notice");
  if (!name || !payload.at("notice").is_string()) return std::nullopt;
  core::RecentEvent record{.text = "notice " + *name};
  for (const std::string_view key : kNoticeDetailKeys) {
    if (const auto value = safe_member(payload, key)) {
      record.text += ' ';
      record.text += key;
      record.text += '=';
      record.text += *value;
    }
  }
  if (std::ranges::find(kErrorNotices, *name) != kErrorNotices.end()) record.error = *name;
  return record;
}

std::optional<core::RecentEvent> state_record(const nlohmann::json& payload) {
  const auto found = payload.find("state");
  if (found == payload.end() || !found->is_string()) return std::nullopt;
  const std::optional<std::string> state = report_text_value(found->get_ref<const std::string&>());
  if (!state) return std::nullopt;
  std::optional<std::string> code;
  if (const auto given = payload.find("code"); given != payload.end() && given->is_string()) {
    code = report_text_value(given->get_ref<const std::string&>());
  }
  core::RecentEvent record{.text = "state " + *state};
  if (code) record.text += " code=" + *code;
  if (*state == "failed") record.error = failed_error_text(code);
  return record;
}

}  // namespace

std::optional<core::RecentEvent> recent_event_of(const nlohmann::json& payload) {
  if (!payload.is_object()) return std::nullopt;
  const auto kind = payload.find("kind");
  if (kind == payload.end() || !kind->is_string()) return std::nullopt;
  if (*kind == "notice") return notice_record(payload);
  if (*kind == "state") return state_record(payload);
  return std::nullopt;
}

void recent_event_record(core::RecentEvents& log, const nlohmann::json& payload, const base::Clock& clock) {
  std::optional<core::RecentEvent> record = recent_event_of(payload);
  if (!record) return;
  record->at = clock.now();
  log.with([&](std::deque<core::RecentEvent>& events) noexcept {
    if (events.size() >= core::kRecentEventsMax) events.pop_front();
    events.push_back(std::move(*record));
  });
}

std::vector<std::string> recent_event_lines(const core::RecentEvents& log, const base::Clock& clock) {
  const base::SteadyTime now = clock.now();
  const std::deque<core::RecentEvent> events = log.copy();
  std::vector<std::string> lines;
  lines.reserve(events.size());
  for (const core::RecentEvent& event : events) {
    const auto age = std::chrono::duration_cast<std::chrono::seconds>(now - event.at).count();
    lines.push_back("-" + event_age_text(age > 0 ? static_cast<std::uint64_t>(age) : 0) + " " + event.text);
  }
  return lines;
}

std::string event_age_text(std::uint64_t seconds) {
  const auto two_digits = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  if (seconds < 60) return std::to_string(seconds) + "s";
  if (seconds < 3600) return std::to_string(seconds / 60) + "m" + two_digits(seconds % 60) + "s";
  return std::to_string(seconds / 3600) + "h" + two_digits(seconds % 3600 / 60) + "m";
}

std::string failed_error_text(const std::optional<std::string>& code) { return "failed:" + code.value_or("engine"); }

std::optional<std::string> report_text_value(std::string_view text) {
  if (!core::report_safe_text(text)) return std::nullopt;
  return std::string(text);
}

}  // namespace tavro::app::os
