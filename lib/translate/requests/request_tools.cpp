/*
 * Checks the shape of numbered model answers, bounds reply lengths, sorts out errors and number
 * findings, and turns a condensed request back into a full one. split_lines_exact takes an answer
 * whole or not at all, so a caller never gets part of a batch. messages_copy and asks_condensed
 * share one test for the condensed note, so they agree on which user turns carry it.
 */
#include "translate/requests/request_tools.h"

#include <algorithm>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/checks/pack_checks.h"
#include "translate/internal/chars.h"
#include "translate/internal/spaces.h"

namespace tavro::translate {
namespace {

constexpr std::uint32_t kMaxReplyTokens = 300;

bool ends_with_note(const ChatMessage& message) {
  // The note is 133 bytes, so a turn made of the note alone passes.
  return message.role == ChatRole::User && message.text.size() > 132 && message.text.ends_with(kCondensedNote);
}

// The text of a numbered line "{n}. text" or "{n}) text"; nullopt when it is not one.
std::optional<std::string_view> numbered_text(std::string_view line, std::uint32_t n) {
  const std::string digits = std::to_string(n);
  if (!line.starts_with(digits)) return std::nullopt;
  line.remove_prefix(digits.size());
  // Also rejects a longer number with the same start: for n = 1, "10. a" leaves "0. a", which
  // begins with no mark.
  if (line.empty() || (line.front() != '.' && line.front() != ')')) return std::nullopt;
  const std::string_view text = base::trim_white_space(line.substr(1));
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::vector<std::string>> split_lines_exact(std::string_view answer, std::uint32_t expected) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  // With <=, an empty answer still gets one pass, as does the empty piece after a last line feed;
  // both give a blank line, which is dropped. The last pass sets from to size + 1, which ends the
  // loop.
  while (from <= answer.size()) {
    std::size_t end = answer.find('\n', from);
    if (end == std::string_view::npos) end = answer.size();
    std::string_view line = answer.substr(from, end - from);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = base::trim_white_space(line);
    if (!line.empty()) lines.push_back(line);
    from = end + 1;
  }
  if (lines.size() != expected) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<std::string_view> text = numbered_text(lines[i], static_cast<std::uint32_t>(i + 1));
    if (!text) return std::nullopt;
    out.emplace_back(*text);
  }
  return out;
}

std::uint32_t max_reply_tokens(std::string_view text) {
  const std::uint64_t c = base::code_point_count(base::trim_white_space(text));
  // The cap is reached at 94 characters: 93 give 299, 94 would give 302. Capping comes before
  // narrowing to 32 bits.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(3 * c + 20, kMaxReplyTokens));
}

bool numbers_worth_checking(std::string_view source, std::span<const numguard::NumberFinding> report) {
  const bool currency = std::any_of(report.begin(), report.end(), [](const numguard::NumberFinding& f) {
    return f.kind == numguard::FindingKind::AddedCurrency;
  });
  return currency && has_numbers(source);
}

bool tone_is_polite(std::string_view tone) { return tone != "casual"; }

bool is_timeout(const TranslationError& error) {
  if (error.kind != TranslationError::Kind::Request) return false;
  return error.text.starts_with("timeout") || error.text.find("timed out") != std::string::npos;
}

std::vector<ChatMessage> messages_copy(std::span<const ChatMessage> messages) {
  std::vector<ChatMessage> out;
  out.reserve(messages.size());
  std::string rule = "\n\n";
  rule += kCondensedRule;
  for (const ChatMessage& message : messages) {
    ChatMessage copy = message;
    if (message.role == ChatRole::System) {
      const std::size_t at = copy.text.find(rule);
      // Only the blank line before the rule goes with it, so a section after the rule keeps its
      // own.
      if (at != std::string::npos) copy.text.erase(at, rule.size());
    } else if (ends_with_note(message)) {
      const std::string_view text = message.text;
      // ends_with_note has shown that the text is at least as long as the note, so the subtraction
      // cannot wrap.
      copy.text = std::string(base::trim_white_space_end(text.substr(0, text.size() - kCondensedNote.size())));
    }
    out.push_back(std::move(copy));
  }
  return out;
}

bool asks_condensed(std::span<const ChatMessage> messages) {
  return std::any_of(messages.begin(), messages.end(), ends_with_note);
}

}  // namespace tavro::translate
