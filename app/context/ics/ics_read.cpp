#include "context/ics/ics_read.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "base/text.h"
#include "base/unicode.h"
#include "context/ics/ics_people.h"

namespace tavro::app::context {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A description line longer than this made only of these characters is a rule: the agenda ends there.
constexpr std::size_t kRuleMinChars = 8;
constexpr std::string_view kRuleCharacters = "_-=~:*.";

struct ContentLine {
  std::string name;                                         // upper-cased (ASCII)
  std::vector<std::pair<std::string, std::string>> params;  // key upper-cased, value unquoted
  std::string_view value;                                   // raw, after the first colon outside quotes

  const std::string* param(std::string_view key) const {
    for (const auto& [k, v] : params) {
      if (k == key) return &v;
    }
    return nullptr;
  }
};

// The lines of `text` with every folded continuation joined to the line before it.
std::vector<std::string> unfolded_lines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!lines.empty() && !line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      lines.back() += line.substr(1);
    } else {
      lines.emplace_back(line);
    }
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// The pieces of `text` cut at each `at` outside double quotes.
std::vector<std::string_view> cut_outside_quotes(std::string_view text, char at) {
  std::vector<std::string_view> pieces;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == at && !quoted) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

std::optional<ContentLine> content_line(std::string_view line) {
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < line.size() && colon == std::string_view::npos; ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) colon = i;
  }
  if (colon == std::string_view::npos) return std::nullopt;
  const std::vector<std::string_view> head = cut_outside_quotes(line.substr(0, colon), ';');
  ContentLine content{
      .name = base::ascii_upper(base::trim_white_space(head.front())), .params = {}, .value = line.substr(colon + 1)};
  if (content.name.empty()) return std::nullopt;
  for (std::size_t i = 1; i < head.size(); ++i) {
    const std::size_t equals = head[i].find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view value = base::trim_white_space(head[i].substr(equals + 1));
    while (!value.empty() && value.front() == '"') value.remove_prefix(1);
    while (!value.empty() && value.back() == '"') value.remove_suffix(1);
    content.params.emplace_back(base::ascii_upper(base::trim_white_space(head[i].substr(0, equals))),
                                std::string(value));
  }
  return content;
}

bool two_digits_in(std::string_view s, std::size_t at, int low, int high) {
  const int value = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return value >= low && value <= high;
}

int days_in_month(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

bool ascii_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return base::is_ascii_digit(c); });
}

std::optional<core::EventStart> event_start(const ContentLine& line) {
  const std::string_view s = base::trim_white_space(line.value);
  if (s.size() < 8 || !ascii_digits(s.substr(0, 8))) return std::nullopt;
  const int year = std::stoi(std::string(s.substr(0, 4)));
  if (!two_digits_in(s, 4, 1, 12)) return std::nullopt;
  const int month = (s[4] - '0') * 10 + (s[5] - '0');
  if (!two_digits_in(s, 6, 1, days_in_month(year, month))) return std::nullopt;
  core::EventStart start{
      .date = std::string(s.substr(0, 4)) + "-" + std::string(s.substr(4, 2)) + "-" + std::string(s.substr(6, 2)),
      .time = std::nullopt,
      .utc = false};
  const std::string* kind = line.param("VALUE");
  if ((kind && base::iequals_ascii(*kind, "date")) || base::code_point_count(s) == 8) return start;
  if (s.size() < 13 || s[8] != 'T' || !ascii_digits(s.substr(9, 4))) return std::nullopt;
  if (!two_digits_in(s, 9, 0, 23) || !two_digits_in(s, 11, 0, 59)) return std::nullopt;
  start.time = std::string(s.substr(9, 2)) + ":" + std::string(s.substr(11, 2));
  start.utc = s.back() == 'Z' || s.back() == 'z';
  return start;
}

// The description's agenda: up to the first rule line, without links and addresses.
std::string agenda(std::string_view value) {
  const std::string text = ics_unescape(value);
  std::string kept;
  bool first = true;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = base::trim_white_space(std::string_view(text).substr(start, end - start));
    start = end + 1;
    const bool rule = base::code_point_count(line) >= kRuleMinChars &&
                      line.find_first_not_of(kRuleCharacters) == std::string_view::npos;
    if (rule) break;
    std::string words;
    for (std::string_view word : base::split_at_white_space(line)) {
      const bool dropped = word.find("://") != std::string_view::npos || word.starts_with("www.") ||
                           word.find('@') != std::string_view::npos || word.starts_with('<');
      if (dropped) continue;
      if (!words.empty()) words += ' ';
      words += word;
    }
    if (!first) kept += '\n';
    kept += words;
    first = false;
  }
  return std::string(base::utf8_prefix(base::trim_white_space(kept), kMaxDescriptionChars));
}

void add_unique(std::vector<std::string>& list, std::string item, std::size_t most, bool in_front) {
  if (list.size() >= most) return;
  const bool known =
      std::any_of(list.begin(), list.end(), [&](const std::string& had) { return base::iequals_ascii(had, item); });
  if (known) return;
  list.insert(in_front ? list.begin() : list.end(), std::move(item));
}

struct Building {
  CalendarEvent event;
  bool override_of_one = false;  // RECURRENCE-ID: one changed occurrence of a repeating meeting
};

void take_person(const ContentLine& line, CalendarEvent& event) {
  if (const std::string* kind = line.param("CUTYPE"); kind && !base::iequals_ascii(*kind, "individual")) return;
  const bool organizer = line.name == "ORGANIZER";
  if (auto organisation = mail_organisation(line.value)) {
    add_unique(event.organisations, std::move(*organisation), kMaxOrganisations, organizer);
  }
  if (const std::string* cn = line.param("CN")) {
    if (auto name = person_name(*cn)) add_unique(event.attendees, std::move(*name), kMaxAttendees, organizer);
  }
}

void take_property(const ContentLine& line, Building& building) {
  CalendarEvent& event = building.event;
  if (line.name == "SUMMARY") {
    if (event.title.empty()) event.title = collapse_whitespace(ics_unescape(line.value));
  } else if (line.name == "DTSTART") {
    event.start = event_start(line);
  } else if (line.name == "ATTENDEE" || line.name == "ORGANIZER") {
    take_person(line, event);
  } else if (line.name == "DESCRIPTION") {
    if (event.description.empty()) event.description = agenda(line.value);
  } else if (line.name == "RECURRENCE-ID") {
    building.override_of_one = true;
  }
}

}  // namespace

std::optional<CalendarEvent> ics_read(std::string_view text) {
  while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<Building> finished;
  std::optional<Building> building;
  std::size_t depth = 0;
  for (const std::string& raw : unfolded_lines(text)) {
    const std::optional<ContentLine> line = content_line(raw);
    if (!line) continue;
    if (line->name == "BEGIN") {
      if (building) {
        ++depth;
      } else if (base::iequals_ascii(line->value, "VEVENT")) {
        building.emplace();
        depth = 0;
      }
    } else if (line->name == "END") {
      if (!building) continue;
      if (depth > 0) {
        --depth;
      } else if (base::iequals_ascii(line->value, "VEVENT")) {
        finished.push_back(std::move(*building));
        building.reset();
      }
    } else if (building && depth == 0) {
      take_property(*line, *building);
    }
  }
  if (finished.empty()) return std::nullopt;
  const auto chosen =
      std::find_if(finished.begin(), finished.end(), [](const Building& b) { return !b.override_of_one; });
  return std::move(chosen != finished.end() ? chosen->event : finished.front().event);
}

std::string ics_unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
    } else if (i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' || text[i] == 'N' ? '\n' : text[i];
    }
  }
  return out;
}

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  for (std::string_view piece : base::split_at_white_space(text)) {
    if (!out.empty()) out += ' ';
    out += piece;
  }
  return out;
}

}  // namespace tavro::app::context
