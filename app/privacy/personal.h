// Personal details in what was said: phone numbers, payment card numbers, e-mail addresses and identity numbers
// (US Social Security and Korean resident registration numbers), found by their written shape only (a number
// read out as words is not found). The pages find the same details with the same rules
// (web/captions/personal.js); testdata/personal_cases.json holds the cases both sides must answer alike.
//
//   for (const PersonalSpan& span : personal_find(line)) ...   // code point indexes
//   std::string saved = personal_mask("call 010-1234-5678");     // "call ••••"
//   if (auto masked = personal_masked(payload, settings.mask_personal)) send(*masked); else send(payload);
//
// Every text is outside input: any UTF-8 (invalid bytes are read as U+FFFD), any length. All operations are
// pure, cannot fail and may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavro::app::privacy {

// PersonalKind: the kind of a detail; the pages name them "phone", "card", "email" and "id".
enum class PersonalKind : std::uint8_t { Phone, Card, Email, Id };

// PersonalSpan: one detail, as code point indexes of the text, `end` exclusive.
struct PersonalSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  PersonalKind kind = PersonalKind::Phone;
  bool operator==(const PersonalSpan&) const = default;
};

// kPersonalMask: what every detail is written as, four U+2022 BULLET.
inline constexpr std::string_view kPersonalMask = "\u2022\u2022\u2022\u2022";

// personal_find: the details of `text`, sorted by start, never overlapping. Where an address and a number start
// at the same place, the address is taken.
std::vector<PersonalSpan> personal_find(std::string_view text);

// personal_mask: `text` with each detail replaced by kPersonalMask and everything between them as it was; the
// text copied unchanged when nothing is found (invalid UTF-8 comes back with U+FFFD when something is).
std::string personal_mask(std::string_view text);

// personal_mask_json: masks every string inside `value` in place (array elements, object members' values);
// member names, numbers, booleans and null never change, and a string is replaced only when masking changed it.
void personal_mask_json(nlohmann::json& value);

// personal_masked: with `on`, a masked copy of `value` (`value` itself unchanged); none when `on` is false, so
// that the caller uses `value` itself and nothing is copied.
std::optional<nlohmann::json> personal_masked(const nlohmann::json& value, bool on);

}  // namespace tavro::app::privacy
