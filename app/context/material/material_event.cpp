#include "context/material/material_event.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <unordered_set>

#include "base/text.h"
#include "base/unicode.h"
#include "context/material/attendee_entries.h"
#include "context/material/material.h"
#include "translate/glossary/term_candidates.h"

namespace tavro::app::context {
namespace {

using translate::GlossaryEntry;

std::unexpected<Error> refused(std::string_view word) { return fail(ErrorKind::InvalidInput, std::string(word)); }

bool starts_alphabetic(std::string_view text) {
  const base::CodePoint first = base::next_code_point(text, 0);
  return first.valid && base::is_alphabetic(first.value);
}

}  // namespace

MaterialEvent material_event_of(const CalendarEvent& calendar) {
  std::vector<GlossaryEntry> people = attendee_entries(calendar.attendees);
  for (const std::string& organisation : calendar.organisations)
    people.push_back(translate::term_new(organisation, ""));
  std::unordered_set<std::string> named;
  for (const GlossaryEntry& entry : people) named.insert(base::to_lower(entry.source));
  const std::vector<GlossaryEntry> agenda = translate::term_candidates(calendar.title + "\n\n" + calendar.description);

  std::vector<std::string> shown;
  for (const GlossaryEntry& entry : agenda) {
    if (!named.contains(base::to_lower(entry.source))) shown.push_back(entry.source);
  }
  std::stable_partition(shown.begin(), shown.end(), [](const std::string& term) { return starts_alphabetic(term); });
  std::vector<std::string> terms;
  for (const std::string& organisation : calendar.organisations) {
    const bool among = std::any_of(shown.begin(), shown.end(),
                                   [&](const std::string& term) { return base::iequals_ascii(term, organisation); });
    if (!among) terms.push_back(organisation);
  }
  terms.insert(terms.end(), shown.begin(), shown.end());

  return MaterialEvent{.title = calendar.title,
                       .start = calendar.start,
                       .attendees = calendar.attendees,
                       .terms = std::move(terms),
                       .entries = terms_without_repeats(people, agenda)};
}

Result<MaterialEvent> material_event_read(const std::filesystem::path& path, std::int64_t now_ms) {
  const std::string extension = path.extension().string();
  if (!base::iequals_ascii(extension, ".ics")) return refused(kNotIcs);
  std::ifstream file(path, std::ios::binary);
  std::error_code measuring;
  const std::uintmax_t size = std::filesystem::file_size(path, measuring);
  if (!file || measuring) return refused(kUnreadable);
  if (size > kMaxCalendarBytes) return refused(kTooBig);
  // At most one byte past the limit: a file that grew since it was measured is not read whole.
  std::string bytes(static_cast<std::size_t>(kMaxCalendarBytes) + 1, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) return refused(kUnreadable);
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  const std::optional<CalendarEvent> calendar = ics_read(bytes, now_ms);
  if (!calendar) return refused(kNoEvent);
  return material_event_of(*calendar);
}

}  // namespace tavro::app::context
