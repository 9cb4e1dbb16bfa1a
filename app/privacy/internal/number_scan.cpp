#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>

#include "base/text.h"
#include "privacy/internal/scan.h"

namespace tavro::app::privacy::internal {
namespace {

// kWindowDigitsMax: no shape of a detail holds more digits (a card holds 19), so no longer window is tried.
constexpr std::size_t kWindowDigitsMax = 19;

bool is_currency(char32_t c) { return c == U'$' || c == U'£' || c == U'¥' || c == U'\u20A9' || c == U'€'; }

// Group: one run of digits and what was written just before it: the run's prefix ("", "+" or "(") for the
// first group, else the separator that joined it to the group before.
struct Group {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string sep;
  std::size_t size() const { return end - start; }
};

// Window: groups [s, e) of a run, over the text.
struct Window {
  std::u32string_view text;
  const std::vector<Group>& groups;
  std::size_t s = 0;
  std::size_t e = 0;

  std::size_t count() const { return e - s; }
  const Group& at(std::size_t k) const { return groups[s + k]; }
  bool sizes(std::initializer_list<std::size_t> want) const {
    if (want.size() != count()) return false;
    std::size_t k = 0;
    for (const std::size_t size : want) {
      if (at(k++).size() != size) return false;
    }
    return true;
  }
  // separators_all: every separator after the window's first group is one of `allowed`.
  bool separators_all(std::initializer_list<std::string_view> allowed) const {
    for (std::size_t k = 1; k < count(); ++k) {
      if (std::find(allowed.begin(), allowed.end(), at(k).sep) == allowed.end()) return false;
    }
    return true;
  }
  std::string digits() const {
    std::string out;
    for (std::size_t k = 0; k < count(); ++k) {
      for (std::size_t i = at(k).start; i < at(k).end; ++i) out.push_back(static_cast<char>(text[i]));
    }
    return out;
  }
};

bool luhn(const std::string& d) {
  int total = 0;
  bool twice = false;
  for (auto c = d.rbegin(); c != d.rend(); ++c) {
    int v = *c - '0';
    if (twice) v = v * 2 > 9 ? v * 2 - 9 : v * 2;
    total += v;
    twice = !twice;
  }
  return total % 10 == 0;
}

bool ends_with(std::string_view s, std::string_view end) { return s.ends_with(end); }

// classify: the kind of a window, or none.
std::optional<PersonalKind> classify(const Window& w, bool prefixed) {
  const std::string d = w.digits();
  const std::size_t n = d.size();
  if (prefixed) {
    if (n >= 8 && n <= 15) return PersonalKind::Phone;
    return std::nullopt;
  }
  if (n >= 13 && n <= 19 && w.separators_all({" ", "-"}) && luhn(d)) {
    bool years = true;  // a row of years can pass the Luhn check
    for (std::size_t k = 0; k < w.count() && years; ++k) {
      const Group& g = w.at(k);
      if (g.size() != 4) {
        years = false;
        break;
      }
      const char32_t a = w.text[g.start];
      const char32_t b = w.text[g.start + 1];
      years = (a == U'1' && b == U'9') || (a == U'2' && b == U'0');
    }
    if (!years) return PersonalKind::Card;
  }
  if ((w.sizes({3, 2, 4}) || w.sizes({6, 7})) && w.separators_all({"-"})) return PersonalKind::Id;
  const bool amount = ends_with(d, "000");
  const bool range = w.count() == 2 && d[w.at(0).size() - 1] == '0' && w.at(1).size() >= 2 && ends_with(d, "00");
  const char first = d[0];
  const bool phone =
      (first == '0' && (w.sizes({2, 3, 4}) || w.sizes({2, 4, 4}) || w.sizes({3, 4, 4}))) || w.sizes({3, 3, 4}) ||
      (w.sizes({1, 3, 3, 4}) && first == '1') || (w.sizes({10}) && first != '0' && first != '1' && !amount) ||
      ((w.sizes({10}) || w.sizes({11})) && d.starts_with("01")) || (w.sizes({11}) && first == '1' && !amount) ||
      (w.sizes({3, 4}) && w.separators_all({"-"}) && !range);
  if (phone) return PersonalKind::Phone;
  return std::nullopt;
}

// window_span: the span of a window taken as `kind`, with the "+" or "(" before it and a closing parenthesis
// that belongs to it.
PersonalSpan window_span(const Window& w, std::size_t n, bool prefixed, PersonalKind kind) {
  const Group& first = w.at(0);
  const bool open = first.sep.ends_with('(');
  std::size_t opens = open ? 1 : 0;
  std::size_t closes = 0;
  for (std::size_t k = 1; k < w.count(); ++k) {
    if (w.at(k).sep.find('(') != std::string::npos) ++opens;
    if (w.at(k).sep.find(')') != std::string::npos) ++closes;
  }
  const Group& last = w.at(w.count() - 1);
  const bool closed_after =
      w.e < n ? w.groups[w.e].sep.starts_with(')') : last.end < w.text.size() && w.text[last.end] == U')';
  return {.start = first.start - (prefixed || open ? 1 : 0),
          .end = last.end + (opens > closes && closed_after ? 1 : 0),
          .kind = kind};
}

}  // namespace

std::vector<PersonalSpan> number_spans(std::u32string_view text) {
  std::vector<PersonalSpan> out;
  const std::size_t size = text.size();
  const auto at = [&](std::size_t k) { return k < size ? text[k] : U'\0'; };  // past the end matches no class
  std::vector<Group> groups;
  std::size_t i = 0;
  while (i < size) {
    const char32_t c = text[i];
    if (!base::is_ascii_digit(c) && !((c == U'+' || c == U'(') && base::is_ascii_digit(at(i + 1)))) {
      ++i;
      continue;
    }
    if (i > 0 && (base::is_ascii_letter(text[i - 1]) || base::is_ascii_digit(text[i - 1]))) {  // glued to a word
      ++i;
      while (i < size && base::is_ascii_digit(text[i])) ++i;
      continue;
    }
    groups.clear();
    std::string sep = base::is_ascii_digit(c) ? "" : std::string(1, static_cast<char>(c));
    std::size_t pos = base::is_ascii_digit(c) ? i : i + 1;
    while (true) {
      Group g{.start = pos, .end = pos, .sep = std::move(sep)};
      while (base::is_ascii_digit(at(g.end))) ++g.end;
      std::size_t k = g.end;
      groups.push_back(std::move(g));
      sep.clear();
      if (at(k) == U')') {
        sep.push_back(')');
        ++k;
        if (at(k) == U' ' || at(k) == U'-') sep.push_back(static_cast<char>(text[k++]));
      } else if (at(k) == U' ' || at(k) == U'-' || at(k) == U'.') {
        sep.push_back(static_cast<char>(text[k++]));
        if (at(k) == U'(') sep.push_back(static_cast<char>(text[k++]));
      }
      if (sep.empty() || !base::is_ascii_digit(at(k))) break;
      pos = k;
    }
    const std::size_t run_end = groups.back().end;
    const std::size_t next = std::max(run_end, i + 1);
    std::size_t before = i;
    while (before > 0 && text[before - 1] == U' ') --before;
    if ((before > 0 && is_currency(text[before - 1])) || at(run_end) == U'\uC6D0') {  // money
      i = next;
      continue;
    }
    if (base::is_ascii_letter(at(run_end))) groups.pop_back();  // the last group is glued to a word
    const bool plus = groups.empty() ? false : groups.front().sep == "+";
    const std::size_t n = groups.size();
    // Windows, the longest first; only windows of at most kWindowDigitsMax digits are tried, so that a long run
    // costs linear time.
    std::size_t e_max = 0;   // the end of the longest window from s of at most kWindowDigitsMax digits
    std::size_t digits = 0;  // the digits of groups [s, e_max)
    for (std::size_t s = 0; s < n;) {
      while (e_max < n && digits + groups[e_max].size() <= kWindowDigitsMax) digits += groups[e_max++].size();
      std::size_t next_s = s + 1;
      for (std::size_t e = e_max; e > s; --e) {
        const Window w{.text = text, .groups = groups, .s = s, .e = e};
        const bool prefixed = s == 0 && plus;
        if (const std::optional<PersonalKind> kind = classify(w, prefixed)) {
          out.push_back(window_span(w, n, prefixed, *kind));
          next_s = e;
          break;
        }
      }
      for (; s < next_s; ++s) {
        if (s < e_max) digits -= groups[s].size();
      }
      e_max = std::max(e_max, s);
    }
    i = next;
  }
  return out;
}

}  // namespace tavro::app::privacy::internal
