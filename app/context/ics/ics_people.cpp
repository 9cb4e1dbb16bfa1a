/*
 * Derives an organisation's name from the domain of a "mailto:" value, and turns a display name
 * into "First Last" order. The first cuts the domain at its dots, picks one label and rejects
 * those that name no organisation; the second strips brackets, white space and quotes before it
 * looks for a comma. Both give nullopt when nothing usable is left. The helpers pass string_views
 * around, so the lower-cased and collapsed strings must outlive the views into them.
 */
#include "context/ics/ics_people.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/text.h"
#include "base/unicode.h"
#include "context/ics/ics_read.h"

namespace tavro::app::context {
namespace {

// Labels that stand before a country code in a second-level domain ("acme.co.kr").
constexpr std::array<std::string_view, 10> kSecondLevel = {"co", "com", "ac",  "or",  "ne",
                                                           "go", "net", "org", "gov", "edu"};
// The domains of mail providers, which name no one's organisation.
constexpr std::array<std::string_view, 33> kFreeMail = {
    "gmail",   "googlemail", "outlook", "hotmail", "live",    "msn",  "yahoo",    "ymail", "icloud", "me", "mac", "aol",
    "proton",  "protonmail", "pm",      "gmx",     "yandex",  "mail", "fastmail", "hey",   "zoho",   "qq", "163", "126",
    "comcast", "att",        "verizon", "naver",   "hanmail", "daum", "nate",     "kakao", "web"};
constexpr std::array<std::string_view, 4> kReserved = {"test", "localhost", "example", "invalid"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& table, std::string_view label) {
  return std::find(table.begin(), table.end(), label) != table.end();
}

// Keeps empty pieces ("a..b" gives "a", "", "b") and returns at least one piece, even for empty
// text. The pieces point into `text`.
std::vector<std::string_view> cut(std::string_view text, char at) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(at, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    start = end + 1;
  }
}

bool organisation_label(std::string_view label) {
  // Short labels say too little to serve as a name.
  if (label.size() < 3) return false;
  bool letter = false;
  for (const char c : label) {
    if (base::is_ascii_letter(c)) {
      letter = true;
    } else if (!base::is_ascii_digit(c) && c != '-') {
      return false;
    }
  }
  // At least one letter is required, so a label of digits and hyphens alone is refused.
  return letter && !listed(kFreeMail, label) && !listed(kReserved, label);
}

std::string capitalised_pieces(std::string_view label) {
  std::string name;
  for (std::string_view piece : cut(label, '-')) {
    if (piece.empty()) continue;
    if (!name.empty()) name += ' ';
    name += piece;
    // The piece was just appended, so it starts at size minus its length: in "Acme labs" that is 9
    // - 4 = 5, the 'l'. Skipping empty pieces keeps this index inside the string.
    char& first = name[name.size() - piece.size()];
    if (base::is_ascii_lower(first)) first = static_cast<char>(first - 'a' + 'A');
  }
  return name;
}

// Without what round or square brackets hold; the two kinds count as one depth.
std::string without_brackets(std::string_view text) {
  std::string kept;
  int depth = 0;
  for (const char c : text) {
    if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      // Held at 0 so that a stray closing bracket does no harm: "Kim) Lee" gives "Kim Lee". An
      // opening bracket that is never closed drops the rest.
      depth = std::max(0, depth - 1);
    } else if (depth == 0) {
      kept += c;
    }
  }
  return kept;
}

std::string_view trim_quotes(std::string_view text) {
  // Repeats because removing quotes can uncover spaces and the other way round: `" Ann "` loses
  // its quotes, then its spaces, and the third round changes nothing. Quotes inside a name, as in
  // O'Neil, stay.
  for (;;) {
    const std::string_view trimmed = base::trim_white_space(text);
    std::string_view inner = trimmed;
    while (!inner.empty() && (inner.front() == '"' || inner.front() == '\'')) inner.remove_prefix(1);
    while (!inner.empty() && (inner.back() == '"' || inner.back() == '\'')) inner.remove_suffix(1);
    if (inner.size() == text.size()) return inner;
    text = inner;
  }
}

}  // namespace

std::optional<std::string> mail_organisation(std::string_view value) {
  constexpr std::string_view kMailto = "mailto:";
  if (value.size() < kMailto.size() || !base::iequals_ascii(value.substr(0, kMailto.size()), kMailto)) {
    return std::nullopt;
  }
  const std::string_view address = value.substr(kMailto.size());
  // The last '@' starts the domain, since a quoted local part may contain one too.
  const std::size_t at = address.rfind('@');
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view domain = base::trim_white_space(address.substr(at + 1));
  while (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
  const std::string lower = base::to_lower(domain);
  const std::vector<std::string_view> labels = cut(lower, '.');
  const std::size_t n = labels.size();
  if (n < 2) return std::nullopt;
  std::string_view label = labels[n - 2];
  // For "acme.co.kr" the last label has two letters and "co" is listed, so the name is one further
  // left, "acme"; "mail.acme.com" keeps "acme" by the line above. `n > 2` keeps n - 3 from
  // wrapping below zero.
  if (labels[n - 1].size() == 2 && listed(kSecondLevel, labels[n - 2]) && n > 2) label = labels[n - 3];
  if (!organisation_label(label)) return std::nullopt;
  return capitalised_pieces(label);
}

std::optional<std::string> person_name(std::string_view cn) {
  const std::string collapsed = collapse_whitespace(without_brackets(cn));
  const std::string_view name = trim_quotes(collapsed);
  // A display name with '@' in it is an address, not a name.
  if (name.empty() || name.find('@') != std::string_view::npos) return std::nullopt;
  const std::size_t comma = name.find(',');
  // Exactly one comma is read as "Last, First": "Kim, Jane" gives "Jane Kim". With two, as in
  // "Kim, Jane, PhD", or with one side empty, the text is returned as it stands.
  if (comma != std::string_view::npos && name.find(',', comma + 1) == std::string_view::npos) {
    const std::string_view last = base::trim_white_space(name.substr(0, comma));
    const std::string_view first = base::trim_white_space(name.substr(comma + 1));
    if (!last.empty() && !first.empty()) return std::string(first) + " " + std::string(last);
  }
  return std::string(name);
}

}  // namespace tavro::app::context
