// Improvement lines as they leave the computer when the user sends them: their texts cleaned of control
// characters, and only lines within the bounds kept.
//
//   std::vector<Contribution> lines = contributions_clean(std::move(from_page));
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavro::app::core {

// Contribution: one line the improve_send command receives from the page.
struct Contribution {
  std::string source;
  std::string translation;
  std::optional<std::string> correction;
  std::string pair;
  std::string app_version;
  std::string model_id;

  friend bool operator==(const Contribution&, const Contribution&) = default;
};

// kContributionTextMost: the most bytes (UTF-8) a cleaned source, translation or correction may have.
inline constexpr std::size_t kContributionTextMost = 2000;

// contribution_text_clean: every character below U+0020 and from U+007F to U+009F as a space, then white space
// trimmed at both ends; invalid UTF-8 is read as U+FFFD.
std::string contribution_text_clean(std::string_view text);

// contributions_clean: the lines in order with source, translation and correction cleaned (a correction empty
// after cleaning becomes none); a line is kept only when its source and translation are 1 to 2000 bytes and its
// correction at most 2000. Dropped lines give no message. `pair`, `app_version` and `model_id` pass unchanged.
std::vector<Contribution> contributions_clean(std::vector<Contribution> lines);

}  // namespace tavro::app::core
