#include "core/semantic_version.h"

#include <charconv>
#include <tuple>
#include <vector>

namespace tavro::app::core {
namespace {

std::unexpected<Error> not_semantic() { return fail(ErrorKind::InvalidInput, "the version is not a semantic version"); }

std::vector<std::string_view> split(std::string_view text, char by) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto at = text.find(by, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool number_of(std::string_view text, std::uint32_t& out) {
  if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

// identifiers_valid: dot-separated non-empty identifiers of [0-9A-Za-z-]; numeric ones of a pre-release have no
// leading zero.
bool identifiers_valid(std::string_view text, bool pre_release) {
  for (const auto identifier : split(text, '.')) {
    if (identifier.empty()) return false;
    for (const char c : identifier) {
      const bool allowed = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!allowed) return false;
    }
    if (pre_release && all_digits(identifier) && identifier.size() > 1 && identifier.front() == '0') return false;
  }
  return true;
}

// identifier_compare: one pre-release identifier against another.
std::strong_ordering identifier_compare(std::string_view a, std::string_view b) {
  const bool a_number = all_digits(a);
  const bool b_number = all_digits(b);
  if (a_number && b_number) {
    // Without leading zeros, the longer number is the larger one; this holds past 64 bits too.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_number != b_number) return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering semantic_version_compare(const SemanticVersion& a, const SemanticVersion& b) {
  if (const auto numbers = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); numbers != 0) {
    return numbers;
  }
  if (a.pre_release.empty() || b.pre_release.empty()) {
    return a.pre_release.empty() <=> b.pre_release.empty();  // a pre-release comes before its release
  }
  const auto a_ids = split(a.pre_release, '.');
  const auto b_ids = split(b.pre_release, '.');
  for (std::size_t i = 0; i < a_ids.size() && i < b_ids.size(); ++i) {
    if (const auto order = identifier_compare(a_ids[i], b_ids[i]); order != 0) return order;
  }
  return a_ids.size() <=> b_ids.size();
}

Result<SemanticVersion> semantic_version_parse(std::string_view text) {
  SemanticVersion version;
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!identifiers_valid(version.build, false)) return not_semantic();
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (!identifiers_valid(version.pre_release, true)) return not_semantic();
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3 || !number_of(core[0], version.major) || !number_of(core[1], version.minor) ||
      !number_of(core[2], version.patch)) {
    return not_semantic();
  }
  return version;
}

}  // namespace tavro::app::core
