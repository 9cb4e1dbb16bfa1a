#include "privacy/personal.h"

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "test_paths.h"

namespace tavro::app::privacy {
namespace {

using nlohmann::json;

json shared_cases() {
  std::ifstream in(std::string(TAVRO_PRIVACY_TESTDATA) + "/personal_cases.json", std::ios::binary);
  return json::parse(in);
}

// kind_name: the word the shared table (and the pages) give `kind`.
std::string_view kind_name(PersonalKind kind) {
  switch (kind) {
    case PersonalKind::Phone: return "phone";
    case PersonalKind::Card: return "card";
    case PersonalKind::Email: return "email";
    case PersonalKind::Id: return "id";
  }
  return "unknown";
}

std::vector<json> spans_json(const std::vector<PersonalSpan>& spans) {
  std::vector<json> out;
  for (const PersonalSpan& span : spans) out.push_back(json::array({span.start, span.end, kind_name(span.kind)}));
  return out;
}

// The table the pages' test reads too: a new case goes there, never into one side only.
TEST(Personal, EveryCaseOfTheSharedTableIsFoundAndMaskedAsTheTableSays) {
  const json table = shared_cases();
  ASSERT_GE(table["cases"].size(), 46u);
  for (const json& c : table["cases"]) {
    const std::string text = c["text"];
    EXPECT_EQ(personal_mask(text), c["masked"].get<std::string>()) << text;
    EXPECT_EQ(spans_json(personal_find(text)), c["spans"].get<std::vector<json>>()) << text;
  }
}

TEST(Personal, InvalidBytesAreReadAsOneReplacementEach) {
  const std::string text = "\xff\xfe 555-123-4567 \xe2\x82";
  EXPECT_EQ(personal_find(text), (std::vector<PersonalSpan>{{.start = 3, .end = 15, .kind = PersonalKind::Phone}}));
  EXPECT_EQ(personal_mask(text), "\uFFFD\uFFFD \u2022\u2022\u2022\u2022 \uFFFD");
  EXPECT_EQ(personal_mask("\xff no detail"), "\xff no detail");  // nothing found: the text as it came
}

// A run of thousands of groups is searched in windows of at most 19 digits: each block of 19 single digits that
// passes the Luhn check is still one card, and the search ends.
TEST(Personal, ALongRunOfSingleDigitsFindsEachCardBlock) {
  const std::string block = "4 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 0";  // 19 groups
  std::string run = block;
  for (int k = 1; k < 500; ++k) run += " " + block;
  const std::vector<PersonalSpan> spans = personal_find(run);
  ASSERT_EQ(spans.size(), 500u);
  for (std::size_t k = 0; k < spans.size(); ++k) {
    EXPECT_EQ(spans[k], (PersonalSpan{.start = 38 * k, .end = 38 * k + 37, .kind = PersonalKind::Card})) << k;
  }
  std::string digits;
  for (int k = 0; k < 5000; ++k) digits += std::to_string(k % 10) + " ";
  EXPECT_NO_THROW((void)personal_find(digits));
}

TEST(Personal, JsonValuesAreMaskedAndMemberNamesKept) {
  json value = {{"kim@example.com", "mail kim@example.com"},
                {"lines", json::array({"call 555-123-4567", "no detail", 42, nullptr, true})},
                {"nested", {{"card", "4111 1111 1111 1111"}}}};
  personal_mask_json(value);
  const json want = {{"kim@example.com", "mail \u2022\u2022\u2022\u2022"},
                     {"lines", json::array({"call \u2022\u2022\u2022\u2022", "no detail", 42, nullptr, true})},
                     {"nested", {{"card", "\u2022\u2022\u2022\u2022"}}}};
  EXPECT_EQ(value, want);
}

TEST(Personal, MaskedIsNoneWhenOffAndACopyWhenOn) {
  const json payload = {{"kind", "line"}, {"target", "call 010-1234-5678"}};
  EXPECT_EQ(personal_masked(payload, false), std::nullopt);
  const std::optional<json> masked = personal_masked(payload, true);
  ASSERT_TRUE(masked.has_value());
  EXPECT_EQ((*masked)["target"], "call \u2022\u2022\u2022\u2022");
  EXPECT_EQ(payload["target"], "call 010-1234-5678");  // the payload given is left as it was
}

}  // namespace
}  // namespace tavro::app::privacy
