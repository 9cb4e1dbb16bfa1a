#include "engine/requests/recency_views.h"

namespace tavro::engine {

std::vector<const RecentLine*> recent_lines_within(const std::deque<RecentLine>& recent, base::Duration span,
                                                   base::SteadyTime now) {
  std::vector<const RecentLine*> within;
  for (const RecentLine& line : recent) {
    const base::Duration age = line.at > now ? base::Duration{0} : now - line.at;
    if (age <= span) within.push_back(&line);
  }
  return within;
}

std::vector<std::string> line_pair_text(std::span<const RecentLine* const> lines) {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const RecentLine* line : lines) {
    if (line->translation.empty() || line->translation == line->text) {
      texts.push_back(line->text);
    } else {
      texts.push_back(line->text + " | " + line->translation);
    }
  }
  return texts;
}

std::vector<std::string_view> line_texts(std::span<const RecentLine* const> lines) {
  std::vector<std::string_view> texts;
  texts.reserve(lines.size() * 2);
  for (const RecentLine* line : lines) {
    texts.push_back(line->text);
    texts.push_back(line->translation);
  }
  return texts;
}

std::vector<std::string_view> last_line_sources(const std::deque<RecentLine>& recent, std::size_t count) {
  const std::size_t first = recent.size() > count ? recent.size() - count : 0;
  std::vector<std::string_view> sources;
  sources.reserve(recent.size() - first);
  for (std::size_t i = first; i < recent.size(); ++i) sources.push_back(recent[i].text);
  return sources;
}

}  // namespace tavro::engine
