#include "core/marks/contribution_clean.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::app::core {

std::string contribution_text_clean(std::string_view text) {
  std::string spaced;
  spaced.reserve(text.size());
  for (char32_t cp : base::code_points(text)) {
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    base::append_utf8(spaced, control ? U' ' : cp);
  }
  return std::string(base::trim_white_space(spaced));
}

std::vector<Contribution> contributions_clean(std::vector<Contribution> lines) {
  std::vector<Contribution> kept;
  for (Contribution& line : lines) {
    line.source = contribution_text_clean(line.source);
    line.translation = contribution_text_clean(line.translation);
    if (line.correction) {
      line.correction = contribution_text_clean(*line.correction);
      if (line.correction->empty()) line.correction.reset();
    }
    auto within = [](const std::string& text) { return !text.empty() && text.size() <= kContributionTextMost; };
    if (!within(line.source) || !within(line.translation)) continue;
    if (line.correction && line.correction->size() > kContributionTextMost) continue;
    kept.push_back(std::move(line));
  }
  return kept;
}

}  // namespace tavro::app::core
