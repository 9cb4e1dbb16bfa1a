#include "privacy/personal.h"

#include <algorithm>
#include <utility>

#include "base/text.h"
#include "privacy/internal/scan.h"

namespace tavro::app::privacy {
namespace {

// find_in: the details of a text's code points: the addresses first, then the numbers, sorted by start (an
// address before a number that starts at the same place), each taken only when it starts at or after the end
// of the one taken last.
std::vector<PersonalSpan> find_in(std::u32string_view text) {
  std::vector<PersonalSpan> all = internal::email_spans(text);
  std::vector<PersonalSpan> numbers = internal::number_spans(text);
  all.insert(all.end(), numbers.begin(), numbers.end());
  std::stable_sort(all.begin(), all.end(),
                   [](const PersonalSpan& a, const PersonalSpan& b) { return a.start < b.start; });
  std::vector<PersonalSpan> out;
  for (const PersonalSpan& span : all) {
    if (out.empty() || span.start >= out.back().end) out.push_back(span);
  }
  return out;
}

// masked_if_found: the masked text, or none when the text holds no detail.
std::optional<std::string> masked_if_found(std::string_view text) {
  const std::u32string chars = base::code_points(text);
  const std::vector<PersonalSpan> spans = find_in(chars);
  if (spans.empty()) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  std::size_t k = 0;
  for (const PersonalSpan& span : spans) {
    out += base::utf32_to_utf8(std::u32string_view(chars).substr(k, span.start - k));
    out += kPersonalMask;
    k = span.end;
  }
  out += base::utf32_to_utf8(std::u32string_view(chars).substr(k));
  return out;
}

}  // namespace

std::vector<PersonalSpan> personal_find(std::string_view text) { return find_in(base::code_points(text)); }

std::string personal_mask(std::string_view text) {
  std::optional<std::string> masked = masked_if_found(text);
  return masked ? std::move(*masked) : std::string(text);
}

void personal_mask_json(nlohmann::json& value) {
  if (value.is_string()) {
    if (std::optional<std::string> masked = masked_if_found(value.get_ref<const std::string&>())) {
      value = std::move(*masked);
    }
  } else if (value.is_array() || value.is_object()) {
    for (nlohmann::json& item : value) personal_mask_json(item);  // an object's values; its names stay
  }
}

std::optional<nlohmann::json> personal_masked(const nlohmann::json& value, bool on) {
  if (!on) return std::nullopt;
  nlohmann::json copy = value;
  personal_mask_json(copy);
  return copy;
}

}  // namespace tavro::app::privacy
